#include "platform/print/pdf_document.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdio>
#include <set>

#include "platform/devices/printer.h"
#include "platform/ega/cp437.h"
#include "platform/print/pdf_deflate.h"

namespace chirovista {
namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kLinePitch = kPointsPerInch / 6;   // 6 lines to the inch
constexpr double kCharPitch = kPointsPerInch / 10;  // 10 characters to the inch
constexpr double kBlockWidth = 80 * kCharPitch;     // 8 inches
constexpr double kBlockHeight = kSheetLines * kLinePitch;  // 11 inches

// The fixed objects; pages' objects follow, two to a page.
enum : int {
  kCatalog = 1,
  kPageList,
  kInfo,
  kFont,
  kToUnicode,
  kDescriptor,
  kFontProgram,
  kFirstPageObject
};

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  std::string s = text;
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string Int(long long value) { return std::to_string(value); }

// A PDF string literal: ( ) and \ escaped, anything not printable ASCII as
// an octal escape.
std::string Literal(const std::string& text) {
  std::string out = "(";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 32 || byte > 126) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + ")";
}

constexpr const char* kHexDigits = "0123456789ABCDEF";

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
  return text;
}

// Every byte, as the character it stands for.
std::string ToUnicodeMap() {
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 "
      ">> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
  for (std::size_t b = 0; b < 256; b += 64) {
    cmap += "64 beginbfchar\n";
    for (std::size_t k = b; k < b + 64; ++k) {
      const char32_t c = kCp437ToUnicode[k];
      const std::string utf16 =
          c < 0x10000 ? Hex4(c)
                      : Hex4(0xD800 + ((c - 0x10000) >> 10)) +
                            Hex4(0xDC00 + ((c - 0x10000) & 0x3FF));
      cmap += std::string("<") + kHexDigits[k >> 4] + kHexDigits[k & 15] +
              "> <" + utf16 + ">\n";
    }
    cmap += "endbfchar\n";
  }
  return cmap +
         "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

}  // namespace

PdfDocument::PdfDocument(const PdfFontFile& font, double width, double height,
                         std::string title)
    : font_(&font),
      width_(width),
      height_(height),
      title_(std::move(title)),
      next_object_(kFirstPageObject) {
  const double em = font.units_per_em;
  // A whole number of thousandths for the glyphs' width (readers take no
  // other), and the size that makes it a tenth of an inch.
  width_units_ = static_cast<int>(std::lround(font.advance * 1000.0 / em));
  size_ = kCharPitch * 1000.0 / width_units_;
  const double ascent = size_ * font.ascender / em;
  const double descent = -size_ * font.descender / em;
  // Each line's baseline centred in its sixth of an inch.
  baseline_ = (kLinePitch + ascent - descent) / 2;
}

void PdfDocument::Object(std::string& out, int number,
                         const std::string& body) {
  offsets_.emplace_back(number, length_ + out.size());
  out += Int(number) + " 0 obj\n" + body + "\nendobj\n";
}

void PdfDocument::Stream(std::string& out, int number,
                         const std::string& dictionary,
                         const std::string& data) {
  const std::string packed = Deflated(data);
  Object(out, number,
         "<< " + dictionary + " /Filter /FlateDecode /Length " +
             Int(static_cast<long long>(packed.size())) + " >>\nstream\n" +
             packed + "\nendstream");
}

std::string PdfDocument::PageContent(const Sheet& page) {
  const double left = (width_ - kBlockWidth) / 2;
  const double top = (height_ - kBlockHeight) / 2;
  std::string text = "BT\n/F1 " + Number(size_) + " Tf\n";
  for (std::size_t row = 0; row < page.size(); ++row) {
    const std::string& line = page[row];
    const std::string y = Number(
        height_ - (top + static_cast<double>(row) * kLinePitch + baseline_));
    // Each run of text that follows two or more blanks (or starts the line)
    // at its own column: text extractors place words by their marks, and
    // would close up a wider gap.
    std::size_t at = 0;
    while (at < line.size()) {
      const std::size_t start = line.find_first_not_of(' ', at);
      if (start == std::string::npos) break;
      std::size_t end = start;
      while (end < line.size()) {
        if (line[end] == ' ' &&
            (end + 1 >= line.size() || line[end + 1] == ' ')) {
          break;
        }
        ++end;
      }
      text += "1 0 0 1 " +
              Number(left + static_cast<double>(start) * kCharPitch) + " " + y +
              " Tm <";
      for (std::size_t i = start; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        used_[byte] = true;
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 15];
      }
      text += "> Tj\n";
      at = end;
    }
  }
  return text + "ET\n";
}

std::string PdfDocument::Add(const std::vector<Sheet>& pages) {
  std::string out;
  offsets_.clear();
  const bool first = length_ == 0;
  if (first) {
    // Printable ASCII from the start, so that the font program is mostly
    // written once.
    for (int b = 32; b < 127; ++b) {
      used_[static_cast<std::size_t>(b)] = true;
    }
    out += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    FixedObjects(out);
  }
  const std::bitset<256> used_before = used_;
  Pages(out, pages);
  // The font again, cut anew, when these pages name glyphs it lacks.
  if (first || used_ != used_before) Font(out);
  PageList(out);
  CrossReference(out, first);
  length_ += out.size();
  return out;
}

void PdfDocument::FixedObjects(std::string& out) {
  Object(out, kCatalog,
         "<< /Type /Catalog /Pages " + Int(kPageList) + " 0 R >>");
  Object(out, kInfo,
         "<< /Title " + Literal(title_) +
             " /Creator (chirovista) /Producer (chirovista) >>");
  Stream(out, kToUnicode, "", ToUnicodeMap());
}

void PdfDocument::Pages(std::string& out, const std::vector<Sheet>& pages) {
  const std::string media =
      "[0 0 " + Number(width_) + " " + Number(height_) + "]";
  for (const Sheet& page : pages) {
    const int content = next_object_++;
    const int object = next_object_++;
    Stream(out, content, "", PageContent(page));
    Object(out, object,
           "<< /Type /Page /Parent " + Int(kPageList) + " 0 R /MediaBox " +
               media + " /Resources << /Font << /F1 " + Int(kFont) +
               " 0 R >> >> /Contents " + Int(content) + " 0 R >>");
    page_objects_.push_back(object);
  }
}

void PdfDocument::Font(std::string& out) {
  std::set<std::uint16_t> glyphs;
  for (std::size_t b = 0; b < used_.size(); ++b) {
    if (used_[b]) glyphs.insert(font_->glyph[b]);
  }
  const PdfFontCut cut = font_->Cut(glyphs);
  // The font and its descriptor name the cut by its tag.
  const std::string name = "/" + cut.tag + "+" + font_->name;
  // A simple font whose codes are code page 437's bytes, each as wide as
  // the next (none for a byte the font has no glyph for).
  std::string widths;
  for (const std::uint16_t glyph : font_->glyph) {
    widths += (widths.empty() ? "" : " ") + Int(glyph != 0 ? width_units_ : 0);
  }
  Object(out, kFont,
         "<< /Type /Font /Subtype /TrueType /BaseFont " + name +
             " /FirstChar 0 /LastChar 255 /Widths [" + widths +
             "] /FontDescriptor " + Int(kDescriptor) + " 0 R /ToUnicode " +
             Int(kToUnicode) + " 0 R >>");
  const double em = font_->units_per_em;
  auto thousandths = [em](int units) { return Number(units * 1000.0 / em); };
  // Fixed pitch, and symbolic: its own codes, not a standard encoding's.
  Object(out, kDescriptor,
         "<< /Type /FontDescriptor /FontName " + name +
             " /Flags 5 /FontBBox [" + thousandths(font_->bbox[0]) + " " +
             thousandths(font_->bbox[1]) + " " + thousandths(font_->bbox[2]) +
             " " + thousandths(font_->bbox[3]) + "] /ItalicAngle 0 /Ascent " +
             thousandths(font_->ascender) + " /Descent " +
             thousandths(font_->descender) + " /CapHeight " +
             thousandths(font_->cap_height) + " /StemV 80 /FontFile2 " +
             Int(kFontProgram) + " 0 R >>");
  Stream(out, kFontProgram,
         "/Length1 " + Int(static_cast<long long>(cut.program.size())),
         std::string(cut.program.begin(), cut.program.end()));
}

void PdfDocument::PageList(std::string& out) {
  std::string kids;
  for (const int object : page_objects_) {
    kids += (kids.empty() ? "" : " ") + Int(object) + " 0 R";
  }
  Object(out, kPageList,
         "<< /Type /Pages /Kids [" + kids + "] /Count " +
             Int(static_cast<long long>(page_objects_.size())) + " >>");
}

void PdfDocument::CrossReference(std::string& out, bool first) {
  // The objects of this update, in runs of consecutive numbers (the first
  // section starts with object 0).
  std::sort(offsets_.begin(), offsets_.end());
  const std::size_t xref = length_ + out.size();
  out += "xref\n";
  if (first) offsets_.insert(offsets_.begin(), {0, 0});
  for (std::size_t i = 0; i < offsets_.size();) {
    std::size_t j = i + 1;
    while (j < offsets_.size() &&
           offsets_[j].first == offsets_[j - 1].first + 1) {
      ++j;
    }
    out += Int(offsets_[i].first) + " " + Int(static_cast<long long>(j - i)) +
           "\n";
    for (std::size_t k = i; k < j; ++k) {
      char entry[24];
      if (offsets_[k].first == 0) {
        std::snprintf(entry, sizeof entry, "0000000000 65535 f \n");
      } else {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n",
                      offsets_[k].second);
      }
      out += entry;
    }
    i = j;
  }
  out += "trailer\n<< /Size " + Int(next_object_) + " /Root " + Int(kCatalog) +
         " 0 R /Info " + Int(kInfo) + " 0 R" +
         (first ? "" : " /Prev " + Int(static_cast<long long>(last_xref_))) +
         " >>\nstartxref\n" + Int(static_cast<long long>(xref)) + "\n%%EOF\n";
  last_xref_ = xref;
}

}  // namespace chirovista
