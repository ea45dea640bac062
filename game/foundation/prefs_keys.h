#pragma once
// Every key of the saved preferences, in one place. Fixed keys are constants; a composed key is a
// fixed prefix followed by a number in plain decimal (no leading zeros, no separator) or by a
// weapon code (game/foundation/weapon_code.h), and each has one function that builds it.
// Values are 32-bit ints unless marked "text"; a key never written reads 0 or "".
#include <string>
#include <string_view>

namespace game {

// Settings chosen in the main menu.
inline constexpr char KeyFirstStart[] = "firstStart";        // 1 once the menu has run once
inline constexpr char KeyLanguage[] = "language";            // 0 = "en", 1 = "ru"
inline constexpr char KeyDistRendering[] = "distRendering";  // view distance, metres (500 after first start)
inline constexpr char KeyShadow[] = "shadow";                // 0 = shadows on, 1 = off
inline constexpr char KeyAudioVol[] = "audioVol";            // master volume, percent (100 after first start)
inline constexpr char KeyNamePlayer[] = "NamePlayer";        // text: the player's name

// Economy and inventory.
inline constexpr char KeyPlayerMoney[] = "playerMoney";  // balance; may go below 0
std::string KeyWeaponsPurchased(std::string_view weaponCode);   // 1 once bought
std::string KeyWeaponsBought(int slot);                         // carried weapon of slot t + 1: t * 10 + n
std::string KeyWeaponTotalRounds(std::string_view weaponCode);  // rounds in stock outside the magazine
std::string KeyVehiclePurchased(int n);                         // 1 once vehicle n (1-based) was bought
std::string KeyItemPurchased(int n);                            // count owned of shop item n; 1 = medicine kit

// Missions and world.
inline constexpr char KeyTaskLevelBox[] = "TaskLevelBox";                    // 0 to 10
inline constexpr char KeyTaskLevelEliminateGang[] = "TaskLevelEliminateGang";
inline constexpr char KeyCombatTrainingLevel[] = "combatTrainingLevel";
inline constexpr char KeyBattleNoRulesLevel[] = "battleNoRulesLevel";
std::string KeyBoxMoney(int boxId);  // 1 once that money box was collected

// Lobby host-list cache; host i is 0-based.
inline constexpr char KeyLastTime[] = "lastTime";                    // clock hour "hh" (1 to 12) of the last fetch
inline constexpr char KeyCountListSaveHost[] = "countListSaveHost";  // hosts in the cache
inline constexpr char KeyLastTimeStamp[] = "lastTimeStamp";          // text: Unix seconds of the last fetch
std::string KeyHostName(int i);       // text
std::string KeyHostIPadres(int i);    // text
std::string KeyHostPort(int i);
std::string KeyPlayerLimit(int i);
std::string KeyCurrentPlayer(int i);
std::string KeyBuildVersion(int i);   // text

// Web reporting and the cross-promotion banner.
inline constexpr char KeyInstDate[] = "instDate";              // text "dd.MM.yy"
inline constexpr char KeyRegInst[] = "regInst";                // 1 once the install was acknowledged
inline constexpr char KeyDailyDate[] = "dailyDate";            // text "dd.MM.yy"
inline constexpr char KeyLastNumber[] = "lastNumber";          // text: previous players-online count
inline constexpr char KeyFirstStartGame[] = "firstStartGame";  // 0 until the banner's first run
inline constexpr char KeyTempClose[] = "tempClose";            // menu starts left without the banner
inline constexpr char KeyNumberAds[] = "numberAds";            // promoted game last opened

// Consent and ads.
inline constexpr char KeyAcceptedGDPR[] = "acceptedGDPR";
inline constexpr char KeyAcceptedAds[] = "acceptedAds";
inline constexpr char KeyNoAds[] = "noAds";  // read only: 1 suppresses every ad

}  // namespace game
