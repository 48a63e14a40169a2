// A printout's PDF, written as it grows: the first pages make a whole file,
// and each later page is appended to it as an update of that file (its
// objects, a new page list and a cross-reference section of its own), so
// that every page is laid out and written once and the file is a whole PDF
// after each.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/paper.h"
#include "platform/print/pdf_font.h"

namespace chirovista {

class PdfDocument {
 public:
  // Sheets of `width` x `height` points; `title` is the file's title.
  PdfDocument(const PdfFontFile& font, double width, double height,
              std::string title);

  // What adds `pages` to the file written so far: the whole file at first,
  // an update to append after. Copy the document first to keep the state
  // of the file as written should writing these bytes fail.
  std::string Add(const std::vector<Sheet>& pages);
  int pages() const { return static_cast<int>(page_objects_.size()); }
  // The file's bytes so far.
  std::size_t length() const { return length_; }

 private:
  // An object `number`'s bytes, at the file's end; its offset noted.
  void Object(std::string& out, int number, const std::string& body);
  void Stream(std::string& out, int number, const std::string& dictionary,
              const std::string& data);
  std::string PageContent(const Sheet& page);
  // The steps of an update, in the order they are written.
  // Catalog, info, the bytes' characters: the first update's only.
  void FixedObjects(std::string& out);
  void Pages(std::string& out, const std::vector<Sheet>& pages);
  // The font, its descriptor and its program, cut for the bytes used so far.
  void Font(std::string& out);
  void PageList(std::string& out);
  void CrossReference(std::string& out, bool first);  // and the trailer

  const PdfFontFile* font_;
  double width_, height_;
  std::string title_;
  int width_units_;         // each glyph's width, in 1/1000 of the size
  double size_, baseline_;  // the font's size and the first baseline's drop
  std::size_t length_ = 0;  // the file's bytes so far
  std::size_t last_xref_ = 0;
  std::vector<std::pair<int, std::size_t>> offsets_;  // this update's objects
  std::vector<int> page_objects_;
  // The bytes whose glyphs the font program written last holds.
  std::bitset<256> used_;
  int next_object_;
};

}  // namespace chirovista
