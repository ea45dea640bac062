#pragma once
// The checkout this build was configured from: where assets/ is found when no other root is given.
// Kept in one translation unit so that no other object file carries the absolute path (build caches
// can then share objects between checkouts).
namespace engine {
const char* SourceRoot();
}
