// Localisation tables come from files a translator edits by hand: any text must either parse into
// a table or be refused, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/i18n/localization_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::i18n::LocalizationPackage::Table table;
  if (engine::i18n::LocalizationPackage::ParseTable(text, &table)) {
    for (auto& [key, value] : table) {
      if (key.size() + value.size() > size) __builtin_trap();  // nothing appears from nowhere
    }
  }
  return 0;
}
