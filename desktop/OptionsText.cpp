/*
 * Looks up the options screen's words in a constant table, with one row per word and one column
 * per language, so callers get pointers that stay valid and are never freed.
 */
#include "OptionsText.h"

namespace {

struct Entry {
    const char* ja;
    const char* en;
};

// In OptionsWord's order.
constexpr Entry kWords[int(OptionsWord::Count)] = {
    {"せってい", "Options"},
    {"サウンド", "Sound"},
    {"おんりょう", "Volume"},
    {"フルスクリーン", "Fullscreen"},
    {"ウィンドウ", "Window"},
    {"ことば", "Language"},
    {"そうさ", "Controls"},
    {"キーボード", "Keyboard"},
    {"パッド", "Pad"},
    {"ジャンプ", "Jump"},
    {"ポーズ", "Pause"},
    {"けってい", "Confirm"},
    {"オン", "On"},
    {"オフ", "Off"},
    {"もどる", "Back"},
    {"キーを おしてね（Esc で やめる）", "Press a key (Esc cancels)"},
    {"そのキーは もう つかっているよ", "That key is already in use"},
    {"そのキーは かえられないよ", "That key cannot be changed"},
    {"キーを かえたよ", "Key changed"},
    {"ことばは つぎの がめん から", "Language applies from the next screen"},
    {"さいだい", "Largest"},
};

}  // namespace

const char* optionsText(OptionsWord w, OptionsLanguage lang) {
    // The enum value is the row: Sound is 1, the second row. Count lies past the end and must not
    // be passed.
    const Entry& e = kWords[int(w)];
    return lang == OptionsLanguage::English ? e.en : e.ja;
}
