// The dictionary of TeX accents and special letters in UTF-8.
#include <cstddef>
#include <cstring>
#include <string>

#include "zelbibtex/value.h"

namespace zelbib {

namespace {

// Each accent command with the letters that Unicode's canonical composition (NFC) joins with its
// combining mark into one code point: pairs of the letter and that code point, space-separated.
// A letter missing from a row has no such code point.
struct AccentRow {
  const char* command;
  const char* pairs;
};

const AccentRow kAccentRows[] = {
    // grave, U+0300
    {"`", "AÀ EÈ IÌ NǸ OÒ UÙ WẀ YỲ"},
    {"`", "aà eè iì nǹ oò uù wẁ yỳ"},
    // acute, U+0301
    {"'", "AÁ CĆ EÉ GǴ IÍ KḰ LĹ MḾ NŃ OÓ PṔ RŔ SŚ UÚ WẂ YÝ ZŹ"},
    {"'", "aá cć eé gǵ ií kḱ lĺ mḿ nń oó pṕ rŕ sś uú wẃ yý zź"},
    // circumflex, U+0302
    {"^", "AÂ CĈ EÊ GĜ HĤ IÎ JĴ OÔ SŜ UÛ WŴ YŶ ZẐ"},
    {"^", "aâ cĉ eê gĝ hĥ iî jĵ oô sŝ uû wŵ yŷ zẑ"},
    // diaeresis, U+0308
    {"\"", "AÄ EË HḦ IÏ OÖ UÜ WẄ XẌ YŸ"},
    {"\"", "aä eë hḧ iï oö tẗ uü wẅ xẍ yÿ"},
    // tilde, U+0303
    {"~", "AÃ EẼ IĨ NÑ OÕ UŨ VṼ YỸ"},
    {"~", "aã eẽ iĩ nñ oõ uũ vṽ yỹ"},
    // macron, U+0304
    {"=", "AĀ EĒ GḠ IĪ OŌ UŪ YȲ"},
    {"=", "aā eē gḡ iī oō uū yȳ"},
    // dot above, U+0307
    {".", "AȦ BḂ CĊ DḊ EĖ FḞ GĠ HḢ Iİ MṀ NṄ OȮ PṖ RṘ SṠ TṪ WẆ XẊ YẎ ZŻ"},
    {".", "aȧ bḃ cċ dḋ eė fḟ gġ hḣ mṁ nṅ oȯ pṗ rṙ sṡ tṫ wẇ xẋ yẏ zż"},
    // breve, U+0306
    {"u", "AĂ EĔ GĞ IĬ OŎ UŬ"},
    {"u", "aă eĕ gğ iĭ oŏ uŭ"},
    // caron, U+030C
    {"v", "AǍ CČ DĎ EĚ GǦ HȞ IǏ KǨ LĽ NŇ OǑ RŘ SŠ TŤ UǓ ZŽ"},
    {"v", "aǎ cč dď eě gǧ hȟ iǐ jǰ kǩ lľ nň oǒ rř sš tť uǔ zž"},
    // double acute, U+030B
    {"H", "OŐ UŰ"},
    {"H", "oő uű"},
    // cedilla, U+0327
    {"c", "CÇ DḐ EȨ GĢ HḨ KĶ LĻ NŅ RŖ SŞ TŢ"},
    {"c", "cç dḑ eȩ gģ hḩ kķ lļ nņ rŗ sş tţ"},
    // ogonek, U+0328
    {"k", "AĄ EĘ IĮ OǪ UŲ"},
    {"k", "aą eę iį oǫ uų"},
    // ring above, U+030A
    {"r", "AÅ UŮ"},
    {"r", "aå uů wẘ yẙ"},
    // dot below, U+0323
    {"d", "AẠ BḄ DḌ EẸ HḤ IỊ KḲ LḶ MṂ NṆ OỌ RṚ SṢ TṬ UỤ VṾ WẈ YỴ ZẒ"},
    {"d", "aạ bḅ dḍ eẹ hḥ iị kḳ lḷ mṃ nṇ oọ rṛ sṣ tṭ uụ vṿ wẉ yỵ zẓ"},
    // macron below, U+0331
    {"b", "BḆ DḎ KḴ LḺ NṈ RṞ TṮ ZẔ"},
    {"b", "bḇ dḏ hẖ kḵ lḻ nṉ rṟ tṯ zẕ"},
};

// Special letters, written as commands of their own.
struct SpecialLetter {
  const char* command;
  const char* letter;
};

const SpecialLetter kSpecialLetters[] = {
    {"i", "ı"},  {"j", "ȷ"},  {"o", "ø"},  {"O", "Ø"},  {"l", "ł"},  {"L", "Ł"},  {"ss", "ß"},
    {"ae", "æ"}, {"AE", "Æ"}, {"oe", "œ"}, {"OE", "Œ"}, {"aa", "å"}, {"AA", "Å"},
};

}  // namespace

const char* specialLetter(const std::string& command) {
  for (const SpecialLetter& s : kSpecialLetters)
    if (command == s.command) return s.letter;
  return nullptr;
}

const Dictionary& unicodeaccents() {
  static const Dictionary dict = [] {
    Dictionary d;
    for (const AccentRow& row : kAccentRows) {
      for (const char* p = row.pairs; *p != '\0';) {
        const char* end = std::strchr(p, ' ');
        if (end == nullptr) end = p + std::strlen(p);
        const std::string argument(1, *p);
        const std::string letter(p + 1, end);
        d[{row.command, argument}] = letter;
        // TeX accents i and j through their dotless forms \i and \j.
        if (argument == "i" || argument == "j") d[{row.command, "\\" + argument}] = letter;
        p = *end == ' ' ? end + 1 : end;
      }
    }
    for (const SpecialLetter& s : kSpecialLetters) d[{s.command, ""}] = s.letter;
    return d;
  }();
  return dict;
}

}  // namespace zelbib
