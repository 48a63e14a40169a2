// The font read through FreeType: its tables as they stand, its metrics and
// its character map; the cut is made here, from the 'glyf' and 'loca'
// tables.
#include "platform/print/pdf_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/ega/cp437.h"

namespace chirovista {
namespace {

std::uint32_t Read16(const std::vector<std::uint8_t>& data, std::size_t at) {
  return at + 2 <= data.size() ? (std::uint32_t{data[at]} << 8) | data[at + 1]
                               : 0;
}
std::uint32_t Read32(const std::vector<std::uint8_t>& data, std::size_t at) {
  return (Read16(data, at) << 16) | Read16(data, at + 2);
}
void Put16(std::vector<std::uint8_t>& data, std::uint32_t value) {
  data.push_back(static_cast<std::uint8_t>(value >> 8));
  data.push_back(static_cast<std::uint8_t>(value));
}
void Put32(std::vector<std::uint8_t>& data, std::uint32_t value) {
  Put16(data, value >> 16);
  Put16(data, value & 0xFFFF);
}
void Set32(std::vector<std::uint8_t>& data, std::size_t at,
           std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    data[at + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(value >> (24 - 8 * i));
  }
}
std::uint32_t Checksum(const std::vector<std::uint8_t>& data, std::size_t at,
                       std::size_t length) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < length; i += 4) sum += Read32(data, at + i);
  return sum;
}

// The font's tables the font program written keeps, in tag order: what a
// PDF's TrueType font needs without hinting (the glyphs lose their
// instructions), and its glyph names, by which a printer's filters that
// turn the PDF into PostScript know each glyph's character. Its character
// map is made anew: code page 437's bytes.
// 'OS/2' (its metrics and character ranges) is one a font sanitizer
// requires.
// 'OS/2' (its metrics and character ranges) and 'name' (the font's names,
// the Windows ones only, up to the PostScript name) are tables a font
// sanitizer requires.
constexpr std::array<FT_ULong, 9> kKept = {TTAG_OS2,  TTAG_glyf, TTAG_head,
                                           TTAG_hhea, TTAG_hmtx, TTAG_loca,
                                           TTAG_maxp, TTAG_name, TTAG_post};
constexpr std::size_t kHeadLocaFormat = 50;
// A table of the font program written, by tag.
struct FontTable {
  std::string tag;
  const std::vector<std::uint8_t>* data;
};
constexpr std::size_t kHeadChecksumAdjustment = 8;
constexpr std::size_t kHheaLongMetrics = 34;
constexpr std::size_t kMaxpGlyphs = 4;

// A composite glyph's parts, from the glyph data at [from, to): `f(at,
// length, flags)` for each, whole parts only.
constexpr std::uint32_t kMoreParts = 0x0020;
constexpr std::uint32_t kPartInstructions = 0x0100;
template <typename F>
void ForEachPart(const std::vector<std::uint8_t>& glyf, std::size_t from,
                 std::size_t to, F f) {
  constexpr std::uint32_t kWords = 0x0001, kScale = 0x0008, kXyScale = 0x0040,
                          kTwoByTwo = 0x0080;
  std::size_t at = from + 10;
  for (std::uint32_t flags = kMoreParts;
       (flags & kMoreParts) != 0 && at + 4 <= to;) {
    flags = Read16(glyf, at);
    std::size_t length = 4 + ((flags & kWords) != 0 ? 4 : 2);
    if ((flags & kScale) != 0) length += 2;
    if ((flags & kXyScale) != 0) length += 4;
    if ((flags & kTwoByTwo) != 0) length += 8;
    if (at + length > to) break;
    f(at, length, flags);
    at += length;
  }
}

// The glyphs a cut keeps, by their number in the font; a glyph's number in
// the cut is its place in this list.
using Renumbering = std::map<std::uint32_t, std::uint32_t>;

// The length of a simple glyph's points (flags, then x and y), from `at`,
// or 0 when they run past `to`.
std::size_t PointsLength(const std::vector<std::uint8_t>& glyf, std::size_t at,
                         std::size_t to, std::size_t points) {
  constexpr std::uint8_t kShortX = 0x02, kShortY = 0x04, kRepeat = 0x08,
                         kSameX = 0x10, kSameY = 0x20;
  const std::size_t start = at;
  std::size_t x = 0, y = 0;
  for (std::size_t point = 0; point < points;) {
    if (at >= to) return 0;
    const std::uint8_t flag = glyf[at++];
    std::size_t times = 1;
    if ((flag & kRepeat) != 0) {
      if (at >= to) return 0;
      times += glyf[at++];
    }
    const std::size_t x_size =
        (flag & kShortX) != 0 ? 1 : ((flag & kSameX) != 0 ? 0 : 2);
    const std::size_t y_size =
        (flag & kShortY) != 0 ? 1 : ((flag & kSameY) != 0 ? 0 : 2);
    x += times * x_size;
    y += times * y_size;
    point += times;
  }
  const std::size_t length = at - start + x + y;
  return start + length <= to ? length : 0;
}

// A glyph's outline without its hinting instructions, and without the
// padding the font had after it: a simple glyph's instruction count
// becomes 0; a composite one loses its instructions and the flag that
// announces them, and names its parts by their numbers in the cut.
void AppendOutline(const std::vector<std::uint8_t>& glyf, std::size_t from,
                   std::size_t to, const Renumbering& number,
                   std::vector<std::uint8_t>& out) {
  if (to - from < 10) return;  // no outline (a blank)
  const auto contours = static_cast<std::int16_t>(Read16(glyf, from));
  const auto at = [&glyf](std::size_t offset) {
    return glyf.begin() + static_cast<std::ptrdiff_t>(offset);
  };
  if (contours >= 0) {
    const std::size_t count_at =
        from + 10 + 2 * static_cast<std::size_t>(contours);
    const std::size_t points =
        contours == 0 ? 0 : Read16(glyf, count_at - 2) + std::size_t{1};
    const std::size_t points_at = count_at + 2 + Read16(glyf, count_at);
    const std::size_t length =
        points_at <= to ? PointsLength(glyf, points_at, to, points) : 0;
    if (length == 0 && points != 0) {  // not an outline we can read: as it is
      out.insert(out.end(), at(from), at(to));
      return;
    }
    out.insert(out.end(), at(from), at(count_at));
    Put16(out, 0);
    out.insert(out.end(), at(points_at), at(points_at + length));
    return;
  }
  out.insert(out.end(), at(from), at(from + 10));
  ForEachPart(
      glyf, from, to,
      [&](std::size_t part_at, std::size_t length, std::uint32_t flags) {
        const std::size_t part = out.size();
        out.insert(out.end(), at(part_at), at(part_at + length));
        const std::uint32_t kept = flags & ~kPartInstructions;
        out[part] = static_cast<std::uint8_t>(kept >> 8);
        out[part + 1] = static_cast<std::uint8_t>(kept);
        const auto it = number.find(Read16(glyf, part_at + 2));
        const std::uint32_t glyph = it == number.end() ? 0 : it->second;
        out[part + 2] = static_cast<std::uint8_t>(glyph >> 8);
        out[part + 3] = static_cast<std::uint8_t>(glyph);
      });
}

// The glyph names of a version 2 'post' table for the kept glyphs, in the
// cut's order; a version 3 table (no names) as it is, any other as version
// 3.
std::vector<std::uint8_t> PostFor(const std::vector<std::uint8_t>& post,
                                  const Renumbering& number) {
  constexpr std::size_t kHeader = 32;
  constexpr std::uint32_t kStandardNames = 258;
  std::vector<std::uint8_t> out(
      post.begin(), post.begin() + static_cast<std::ptrdiff_t>(
                                       std::min(post.size(), kHeader)));
  out.resize(kHeader);
  const std::uint32_t count = Read16(post, kHeader);
  const std::size_t names_at = kHeader + 2 + 2 * std::size_t{count};
  if (Read32(post, 0) != 0x00020000 || names_at > post.size()) {
    Set32(out, 0, 0x00030000);
    return out;
  }
  // The table's own names, in order.
  std::vector<std::pair<std::size_t, std::size_t>> names;
  for (std::size_t at = names_at; at < post.size();) {
    const std::size_t length = post[at];
    if (at + 1 + length > post.size()) break;
    names.emplace_back(at, 1 + length);
    at += 1 + length;
  }
  Put16(out, static_cast<std::uint32_t>(number.size()));
  std::vector<std::uint8_t> strings;
  std::uint32_t own = 0;
  for (const auto& [g, _] : number) {
    std::uint32_t index =
        g < count ? Read16(post, kHeader + 2 + 2 * std::size_t{g}) : 0;
    if (index >= kStandardNames) {
      const std::size_t name = index - kStandardNames;
      if (name >= names.size()) {
        index = 0;
      } else {
        const auto [at, length] = names[name];
        strings.insert(strings.end(),
                       post.begin() + static_cast<std::ptrdiff_t>(at),
                       post.begin() + static_cast<std::ptrdiff_t>(at + length));
        index = kStandardNames + own++;
      }
    }
    Put16(out, index);
  }
  out.insert(out.end(), strings.begin(), strings.end());
  return out;
}

// The font's names for Windows (copyright, family, style, unique name, full
// name, version, PostScript name): the others are of no use in a PDF.
std::vector<std::uint8_t> NamesFor(const std::vector<std::uint8_t>& name) {
  constexpr std::uint32_t kWindows = 3, kPostScriptName = 6;
  const std::uint32_t count = Read16(name, 2);
  const std::size_t strings = Read16(name, 4);
  std::vector<std::uint8_t> records, text;
  std::uint32_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + 12 * i;
    if (at + 12 > name.size()) break;
    const std::uint32_t length = Read16(name, at + 8);
    const std::size_t from = strings + Read16(name, at + 10);
    if (Read16(name, at) != kWindows ||
        Read16(name, at + 6) > kPostScriptName || from + length > name.size()) {
      continue;
    }
    for (std::size_t k = 0; k < 8; k += 2) Put16(records, Read16(name, at + k));
    Put16(records, length);
    Put16(records, static_cast<std::uint32_t>(text.size()));
    text.insert(text.end(), name.begin() + static_cast<std::ptrdiff_t>(from),
                name.begin() + static_cast<std::ptrdiff_t>(from + length));
    ++kept;
  }
  std::vector<std::uint8_t> out;
  Put16(out, 0);
  Put16(out, kept);
  Put16(out, 6 + 12 * kept);
  out.insert(out.end(), records.begin(), records.end());
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

// A symbolic font's character map: code c (at 0xF000 + c) to the cut's
// glyph of code page 437's byte c (0 when the cut has none).
std::vector<std::uint8_t> ByteMap(const std::array<std::uint16_t, 256>& glyph,
                                  const Renumbering& number) {
  std::vector<std::uint8_t> map;
  Put16(map, 0);   // version
  Put16(map, 1);   // one subtable:
  Put16(map, 3);   // Windows,
  Put16(map, 0);   // symbol
  Put32(map, 12);  // right after this
  const std::size_t at = map.size();
  Put16(map, 4);  // segments to deltas
  Put16(map, 0);  // its length, below
  Put16(map, 0);  // language
  Put16(map, 4);  // two segments, twice
  Put16(map, 4);  // search range
  Put16(map, 1);  // entry selector
  Put16(map, 0);  // range shift
  for (const std::uint32_t end : {0xF0FFu, 0xFFFFu}) Put16(map, end);
  Put16(map, 0);
  for (const std::uint32_t start : {0xF000u, 0xFFFFu}) Put16(map, start);
  for (const std::uint32_t delta : {0u, 1u}) Put16(map, delta);
  Put16(map, 4);  // the glyph numbers follow the two range offsets
  Put16(map, 0);
  for (const std::uint16_t g : glyph) {
    const auto it = number.find(g);
    Put16(map, it == number.end() ? 0 : it->second);
  }
  const auto length = static_cast<std::uint32_t>(map.size() - at);
  map[at + 2] = static_cast<std::uint8_t>(length >> 8);
  map[at + 3] = static_cast<std::uint8_t>(length);
  return map;
}

std::string TagName(FT_ULong tag) {
  std::string name(4, ' ');
  for (int i = 0; i < 4; ++i) {
    name[static_cast<std::size_t>(i)] = static_cast<char>(tag >> (24 - 8 * i));
  }
  return name;
}

// A font file of `tables`: its table directory, then each table on a
// 4-byte boundary, with their checksums and the whole file's.
std::vector<std::uint8_t> FontFileOf(const std::vector<FontTable>& tables,
                                     bool long_loca) {
  const auto n = static_cast<std::uint32_t>(tables.size());
  std::uint32_t power = 1, log2 = 0;
  while (power * 2 <= n) {
    power *= 2;
    ++log2;
  }
  std::vector<std::uint8_t> file;
  Put32(file, 0x00010000);
  Put16(file, n);
  Put16(file, power * 16);
  Put16(file, log2);
  Put16(file, n * 16 - power * 16);
  const std::size_t directory = file.size();
  file.resize(directory + 16 * std::size_t{n});
  std::size_t head_at = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const auto& [tag, kept_table] = tables[i];
    const std::vector<std::uint8_t>& table = *kept_table;
    const std::size_t at = file.size();
    file.insert(file.end(), table.begin(), table.end());
    if (tag == "head" && table.size() >= kHeadLocaFormat + 2) {
      head_at = at;
      Set32(file, at + kHeadChecksumAdjustment, 0);
      file[at + kHeadLocaFormat] = 0;
      file[at + kHeadLocaFormat + 1] = long_loca ? 1 : 0;
    }
    while (file.size() % 4 != 0) file.push_back(0);
    const std::size_t record = directory + 16 * static_cast<std::size_t>(i);
    for (std::size_t c = 0; c < 4; ++c) file[record + c] = tag[c];
    Set32(file, record + 4, Checksum(file, at, table.size()));
    Set32(file, record + 8, static_cast<std::uint32_t>(at));
    Set32(file, record + 12, static_cast<std::uint32_t>(table.size()));
  }
  if (head_at != 0) {
    Set32(file, head_at + kHeadChecksumAdjustment,
          0xB1B0AFBA - Checksum(file, 0, file.size()));
  }
  return file;
}

const PdfFontFile* Load(const std::string& path) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  FT_Face face = nullptr;
  auto* font = new PdfFontFile;
  bool ok = FT_New_Face(library, path.c_str(), 0, &face) == 0 &&
            FT_IS_SFNT(face) && FT_Load_Char(face, 'M', FT_LOAD_NO_SCALE) == 0;
  if (ok) {
    font->units_per_em = face->units_per_EM;
    font->advance = static_cast<int>(face->glyph->advance.x);
    font->ascender = face->ascender;
    font->descender = face->descender;
    font->cap_height = face->ascender;
    if (const auto* os2 =
            static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 != nullptr && os2->version >= 2 && os2->sCapHeight > 0) {
      font->cap_height = os2->sCapHeight;
    }
    font->bbox = {
        static_cast<int>(face->bbox.xMin), static_cast<int>(face->bbox.yMin),
        static_cast<int>(face->bbox.xMax), static_cast<int>(face->bbox.yMax)};
    const char* name = FT_Get_Postscript_Name(face);
    font->name = name != nullptr ? name : "Font";
    font->glyph_count = static_cast<int>(face->num_glyphs);
    for (std::size_t b = 0; b < font->glyph.size(); ++b) {
      font->glyph[b] = static_cast<std::uint16_t>(
          FT_Get_Char_Index(face, kCp437ToUnicode[b]));
    }
    for (const FT_ULong tag : kKept) {
      FT_ULong length = 0;
      if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0) {
        // The only ones that may be missing.
        ok = ok && (tag == TTAG_post || tag == TTAG_OS2 || tag == TTAG_name);
        continue;
      }
      std::vector<std::uint8_t> table(length);
      ok = ok && FT_Load_Sfnt_Table(face, tag, 0, table.data(), &length) == 0;
      font->tables.emplace_back(TagName(tag), std::move(table));
    }
  }
  if (face != nullptr) FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (ok) {
    for (const auto& [tag, table] : font->tables) {
      if (tag == "head") {
        font->long_offsets = Read16(table, kHeadLocaFormat) != 0;
      }
    }
  }
  if (!ok || font->advance <= 0 || font->units_per_em <= 0) {
    delete font;
    return nullptr;
  }
  return font;
}

}  // namespace

const PdfFontFile* PdfFontAt(const std::string& path) {
  static std::mutex guard;
  // Never destroyed, as the fonts in it are not.
  static auto* const fonts =
      new std::map<std::string, const PdfFontFile*, std::less<>>;
  const std::lock_guard lock(guard);
  if (const auto it = fonts->find(path); it != fonts->end()) return it->second;
  // One that cannot be read is tried again next time: it may have been
  // installed since.
  const PdfFontFile* font = Load(path);
  if (font != nullptr) fonts->emplace(path, font);
  return font;
}

const std::vector<std::uint8_t>& PdfFontFile::Table(
    std::string_view tag) const {
  static const std::vector<std::uint8_t> kNone;
  for (const auto& [own, table] : tables) {
    if (own == tag) return table;
  }
  return kNone;
}

std::pair<std::size_t, std::size_t> PdfFontFile::GlyphData(
    std::size_t g) const {
  const std::vector<std::uint8_t>& glyf = Table("glyf");
  const std::vector<std::uint8_t>& loca = Table("loca");
  const std::uint32_t from =
      long_offsets ? Read32(loca, 4 * g) : 2 * Read16(loca, 2 * g);
  const std::uint32_t to =
      long_offsets ? Read32(loca, 4 * (g + 1)) : 2 * Read16(loca, 2 * (g + 1));
  return {std::min<std::size_t>(from, glyf.size()),
          std::min<std::size_t>(std::max(from, to), glyf.size())};
}

std::set<std::uint32_t> PdfFontFile::Kept(
    const std::set<std::uint16_t>& used) const {
  const std::vector<std::uint8_t>& glyf = Table("glyf");
  const auto count = static_cast<std::uint32_t>(glyph_count);
  std::set<std::uint32_t> kept;
  for (const std::uint16_t g : used) {
    if (g < count) kept.insert(g);
  }
  kept.insert(0);
  std::vector<std::uint32_t> todo(kept.begin(), kept.end());
  while (!todo.empty()) {
    const std::uint32_t g = todo.back();
    todo.pop_back();
    const auto [from, to] = GlyphData(g);
    if (to - from < 10 || static_cast<std::int16_t>(Read16(glyf, from)) >= 0) {
      continue;
    }
    ForEachPart(
        glyf, from, to,
        [&](std::size_t at, std::size_t /*length*/, std::uint32_t /*flags*/) {
          const std::uint32_t part = Read16(glyf, at + 2);
          if (part < count && kept.insert(part).second) todo.push_back(part);
        });
  }
  return kept;
}

PdfFontFile::Outlines PdfFontFile::CutOutlines(
    const std::map<std::uint32_t, std::uint32_t>& number) const {
  const std::vector<std::uint8_t>& glyf = Table("glyf");
  Outlines cut;
  std::vector<std::uint32_t> offsets;
  for (const auto& [g, _] : number) {
    offsets.push_back(static_cast<std::uint32_t>(cut.glyf.size()));
    const auto [from, to] = GlyphData(g);
    AppendOutline(glyf, from, to, number, cut.glyf);
    // Each glyph on a 4-byte boundary, its padding its own.
    while (cut.glyf.size() % 4 != 0) cut.glyf.push_back(0);
  }
  offsets.push_back(static_cast<std::uint32_t>(cut.glyf.size()));
  // Half-offsets in 16 bits where they fit (they mostly do): a smaller
  // table.
  cut.long_loca = cut.glyf.size() >= 0x20000;
  for (const std::uint32_t offset : offsets) {
    if (cut.long_loca) {
      Put32(cut.loca, offset);
    } else {
      Put16(cut.loca, offset / 2);
    }
  }
  return cut;
}

PdfFontFile::Metrics PdfFontFile::CutMetrics(
    const std::map<std::uint32_t, std::uint32_t>& number) const {
  const std::vector<std::uint8_t>& hmtx = Table("hmtx");
  const std::vector<std::uint8_t>& hhea = Table("hhea");
  const std::uint32_t long_metrics = Read16(hhea, kHheaLongMetrics);
  // Each kept glyph's advance and side bearing; the advance of one past the
  // long metrics is the last long one's.
  Metrics cut;
  for (const auto& [g, _] : number) {
    const std::uint32_t advance_of = std::min(g, long_metrics - 1);
    Put16(cut.hmtx, Read16(hmtx, 4 * std::size_t{advance_of}));
    Put16(cut.hmtx, g < long_metrics
                        ? Read16(hmtx, 4 * std::size_t{g} + 2)
                        : Read16(hmtx, 4 * std::size_t{long_metrics} +
                                           2 * std::size_t{g - long_metrics}));
  }
  const auto count = static_cast<std::uint32_t>(number.size());
  cut.hhea = hhea;
  if (cut.hhea.size() >= kHheaLongMetrics + 2) {
    cut.hhea[kHheaLongMetrics] = static_cast<std::uint8_t>(count >> 8);
    cut.hhea[kHheaLongMetrics + 1] = static_cast<std::uint8_t>(count);
  }
  cut.maxp = Table("maxp");
  if (cut.maxp.size() >= kMaxpGlyphs + 2) {
    cut.maxp[kMaxpGlyphs] = static_cast<std::uint8_t>(count >> 8);
    cut.maxp[kMaxpGlyphs + 1] = static_cast<std::uint8_t>(count);
  }
  return cut;
}

std::string PdfFontFile::SubsetTag(const std::set<std::uint32_t>& kept) {
  // Six capitals from a hash of the glyphs kept (FNV-1a): each cut its
  // own name, the same cut the same name.
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const std::uint32_t g : kept) {
    for (int shift = 0; shift < 32; shift += 8) {
      hash = (hash ^ ((g >> shift) & 0xFFu)) * 0x100000001B3u;
    }
  }
  std::string tag;
  for (int i = 0; i < 6; ++i) {
    tag += static_cast<char>('A' + hash % 26);
    hash /= 26;
  }
  return tag;
}

PdfFontCut PdfFontFile::Cut(const std::set<std::uint16_t>& used) const {
  const std::set<std::uint32_t> kept = Kept(used);
  std::map<std::uint32_t, std::uint32_t> number;
  for (const std::uint32_t g : kept) {
    number.emplace(g, static_cast<std::uint32_t>(number.size()));
  }
  const Outlines outlines = CutOutlines(number);
  const Metrics metrics = CutMetrics(number);
  const std::vector<std::uint8_t> post = PostFor(Table("post"), number);
  const std::vector<std::uint8_t> cmap = ByteMap(glyph, number);
  const std::vector<std::uint8_t> names = NamesFor(Table("name"));
  std::vector<FontTable> cut;
  cut.push_back({"cmap", &cmap});
  for (const auto& [tag, original] : tables) {
    cut.push_back({tag, tag == "glyf"   ? &outlines.glyf
                        : tag == "loca" ? &outlines.loca
                        : tag == "hmtx" ? &metrics.hmtx
                        : tag == "hhea" ? &metrics.hhea
                        : tag == "maxp" ? &metrics.maxp
                        : tag == "post" ? &post
                        : tag == "name" ? &names
                                        : &original});
  }
  // The directory in the order of the tags' bytes.
  std::sort(cut.begin(), cut.end(), [](const FontTable& a, const FontTable& b) {
    return a.tag < b.tag;
  });
  return {FontFileOf(cut, outlines.long_loca), SubsetTag(kept)};
}

}  // namespace chirovista
