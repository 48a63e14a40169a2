// The window's accessible side (chirovista-access.so): ATK objects for the
// application, its frame and the screen's text, given to the accessibility
// bus by ATK's bridge, all on a thread of this module's own that runs a
// GLib main context. The window calls in from its own thread; every call
// is a job for this thread, so that ATK and the bridge only ever run here.
#include <atk-bridge.h>
#include <atk/atk.h>
#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/access/accessible_window.h"

namespace chirovista {
namespace {

constexpr const char* kProgramName = "CHIROVISTA";
constexpr int kColumns = 80;
// Rows of the screen proper. The text holds one more, the status line, so that row is at index
// kRows, counted from 0.
constexpr int kRows = 25;
// How long a key waits for the screen reader's answer; without one in
// time, the program has the key.
constexpr auto kKeyAnswer = std::chrono::milliseconds(400);
// The limit, in milliseconds, for each bus method call below: the one for the bus address, which
// blocks, and the one for the listener list, which does not.
constexpr int kRegistryAnswerMs = 2000;

// What the objects show, kept on the module's thread.
struct Tree {
  // The three objects form a chain, app, frame, text. The callbacks get no window passed to them
  // and reach everything through this struct.
  AtkObject* app = nullptr;
  AtkObject* frame = nullptr;
  AtkObject* text = nullptr;
  // One element is one code point, not a byte, so ATK's character offsets index it directly.
  std::vector<gunichar> chars;  // the rows, each ended by '\n' but the last
  int caret = 0;                // a character offset
  bool focused = false;
  WindowPlace place;
  struct KeyListener {
    guint id;
    AtkKeySnoopFunc listen;
    gpointer data;
  };
  std::vector<KeyListener> key_listeners;
  guint next_listener = 1;
};

// Read and written without a lock, which holds only as long as every use stays on the module's
// thread; calls from the window must come through Post.
Tree* tree = nullptr;  // the window's; set before the bridge starts

std::vector<gunichar> CharsOf(const std::string& utf8) {
  std::vector<gunichar> chars;
  for (const char* p = utf8.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
    chars.push_back(g_utf8_get_char(p));
  }
  return chars;
}

// Characters [start, end) as UTF-8. A negative or too large end means the end of the text, and
// start is clamped after it, so a range past the end gives "": with 5 characters, (3, -1) yields
// the last two and (7, 9) becomes (5, 5). The caller owns the result and frees it with g_free.
gchar* Utf8Of(const std::vector<gunichar>& chars, int start, int end) {
  const int count = static_cast<int>(chars.size());
  if (end < 0 || end > count) end = count;
  if (start < 0) start = 0;
  if (start > end) start = end;
  std::string text;
  // g_unichar_to_utf8 writes at most 6 bytes and no terminator, hence the explicit length in the
  // append.
  char buffer[8];
  for (int i = start; i < end; ++i) {
    text.append(buffer, static_cast<std::size_t>(g_unichar_to_utf8(
                            chars[static_cast<std::size_t>(i)], buffer)));
  }
  return g_strdup(text.c_str());
}

int Count() { return static_cast<int>(tree->chars.size()); }

// The line holding `offset`: its first character and the one after its
// line end (or the text's end).
void LineAround(int offset, int* start, int* end) {
  // In "ab\ncd" offset 1 gives (0, 3) and offset 4 gives (3, 5). Offset 2, the line end itself,
  // belongs to the line it closes and gives (0, 3) too.
  const int count = Count();
  if (offset > count) offset = count;
  int s = offset;
  while (s > 0 && tree->chars[static_cast<std::size_t>(s - 1)] != '\n') --s;
  int e = offset;
  while (e < count && tree->chars[static_cast<std::size_t>(e)] != '\n') ++e;
  if (e < count) ++e;
  *start = s;
  *end = e;
}

// A word carries the white space after it, so that stepping from end to end covers the text
// without gaps: in "my palm" offset 1 gives (0, 3) and offset 4 gives (3, 7). Line ends count as
// space, so a word that ends its row also takes the empty rows after it. The offset must already
// lie in 0..Count().
void WordAround(int offset, int* start, int* end) {
  const int count = Count();
  const auto space = [](gunichar c) { return g_unichar_isspace(c) != FALSE; };
  int s = offset;
  while (s > 0 && !space(tree->chars[static_cast<std::size_t>(s - 1)])) --s;
  int e = offset;
  while (e < count && !space(tree->chars[static_cast<std::size_t>(e)])) ++e;
  while (e < count && space(tree->chars[static_cast<std::size_t>(e)])) ++e;
  *start = s;
  *end = e;
}

// ---- The application: the root, holding the frame. ----

struct CvApp {
  // GObject needs the parent instance as the first member, so that a CvApp pointer is also an
  // AtkObject pointer; the class structs and the two types below follow the same layout.
  AtkObject parent;
};
struct CvAppClass {
  AtkObjectClass parent_class;
};
// The macro declares cv_app_init and cv_app_class_init and defines cv_app_get_type, so the
// functions below must keep exactly these names.
G_DEFINE_TYPE(CvApp, cv_app, ATK_TYPE_OBJECT)

void cv_app_init(CvApp* /*app*/) {}
gint AppChildren(AtkObject* /*app*/) { return 1; }
// ATK expects a new reference from ref_child, which the caller drops; without g_object_ref each
// query would eat one of the tree's own.
AtkObject* AppChild(AtkObject* /*app*/, gint i) {
  return i == 0 ? ATK_OBJECT(g_object_ref(tree->frame)) : nullptr;
}
void cv_app_class_init(CvAppClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_n_children = AppChildren;
  atk->ref_child = AppChild;
}

// ---- Extents, of the frame and the text alike. ----

void PlaceExtents(AtkComponent* /*component*/, gint* x, gint* y, gint* width,
                  gint* height, AtkCoordType coords) {
  // The text fills the window, so both objects answer with the same rectangle. Coordinates other
  // than the screen's are taken from the window's corner, where the origin is 0, 0.
  const WindowPlace& p = tree->place;
  *x = coords == ATK_XY_SCREEN ? p.x : 0;
  *y = coords == ATK_XY_SCREEN ? p.y : 0;
  *width = p.width;
  *height = p.height;
}

void ComponentInit(AtkComponentIface* iface) {
  iface->get_extents = PlaceExtents;
}

// ---- The frame: the window, named as its title. ----

struct CvFrame {
  AtkObject parent;
};
struct CvFrameClass {
  AtkObjectClass parent_class;
};
// The interface has nothing to fill in; the frame implements it for its "activate" and
// "deactivate" signals, which FocusOnThread emits.
void WindowInit(AtkWindowIface* /*iface*/) {}
G_DEFINE_TYPE_WITH_CODE(CvFrame, cv_frame, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_WINDOW, WindowInit)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT,
                                                  ComponentInit))

void cv_frame_init(CvFrame* /*frame*/) {}
gint FrameChildren(AtkObject* /*frame*/) { return 1; }
AtkObject* FrameChild(AtkObject* /*frame*/, gint i) {
  return i == 0 ? ATK_OBJECT(g_object_ref(tree->text)) : nullptr;
}
// The index in the parent, for the frame in the application and the text in the frame: each is an
// only child. It must agree with the ref_child functions.
gint FirstChild(AtkObject* /*object*/) { return 0; }
// Starts from the parent class's set, whose reference passes to the caller, and adds the fixed
// states. ACTIVE is worked out from tree->focused at each query, so it needs no separate upkeep.
AtkStateSet* FrameStates(AtkObject* frame) {
  AtkStateSet* states =
      ATK_OBJECT_CLASS(cv_frame_parent_class)->ref_state_set(frame);
  for (const AtkStateType s :
       {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE,
        ATK_STATE_SHOWING, ATK_STATE_RESIZABLE}) {
    atk_state_set_add_state(states, s);
  }
  if (tree->focused) atk_state_set_add_state(states, ATK_STATE_ACTIVE);
  return states;
}
void cv_frame_class_init(CvFrameClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_n_children = FrameChildren;
  atk->ref_child = FrameChild;
  atk->get_index_in_parent = FirstChild;
  atk->ref_state_set = FrameStates;
}

// ---- The screen's text, as a terminal's. ----

gchar* GetText(AtkText* /*text*/, gint start, gint end) {
  return Utf8Of(tree->chars, start, end);
}
gunichar CharacterAt(AtkText* /*text*/, gint offset) {
  if (offset < 0 || offset >= Count()) return 0;
  return tree->chars[static_cast<std::size_t>(offset)];
}
gint CharacterCount(AtkText* /*text*/) { return Count(); }
gint CaretOffset(AtkText* /*text*/) { return tree->caret; }
// Refuses the move: the caret belongs to the program and changes only in ShowOnThread.
gboolean SetCaret(AtkText* /*text*/, gint /*offset*/) { return FALSE; }

// Clamps the offset to 0..Count() before the unit is looked up, which WordAround and LineAround
// rely on. An offset at the very end is valid and gives an empty character, or the last word or
// line.
gchar* StringAt(AtkText* /*text*/, gint offset, AtkTextGranularity unit,
                gint* start, gint* end) {
  const int count = Count();
  if (offset < 0) offset = 0;
  if (offset > count) offset = count;
  switch (unit) {
    case ATK_TEXT_GRANULARITY_CHAR:
      *start = offset;
      *end = offset < count ? offset + 1 : offset;
      break;
    case ATK_TEXT_GRANULARITY_WORD:
      WordAround(offset, start, end);
      break;
    default:  // a sentence or paragraph is a line of the screen
      LineAround(offset, start, end);
      break;
  }
  return Utf8Of(tree->chars, *start, *end);
}

// The older boundary queries, mapped onto StringAt: both word boundaries give the same word, and
// whatever is neither character nor word is a line.
gchar* TextAt(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start,
              gint* end) {
  switch (boundary) {
    case ATK_TEXT_BOUNDARY_CHAR:
      return StringAt(text, offset, ATK_TEXT_GRANULARITY_CHAR, start, end);
    case ATK_TEXT_BOUNDARY_WORD_START:
    case ATK_TEXT_BOUNDARY_WORD_END:
      return StringAt(text, offset, ATK_TEXT_GRANULARITY_WORD, start, end);
    default:
      return StringAt(text, offset, ATK_TEXT_GRANULARITY_LINE, start, end);
  }
}

// Looks up the unit at the offset only for its bounds, frees that string, then takes the unit
// holding the character just before it. In "ab\ncd", by lines, offset 4 has s = 3, so the answer
// is the line at 2, (0, 3). With s = 0 nothing comes before, and the answer is empty.
gchar* TextBefore(AtkText* text, gint offset, AtkTextBoundary boundary,
                  gint* start, gint* end) {
  gint s = 0;
  gint e = 0;
  g_free(TextAt(text, offset, boundary, &s, &e));
  if (s == 0) {
    *start = *end = 0;
    return g_strdup("");
  }
  return TextAt(text, s - 1, boundary, start, end);
}

gchar* TextAfter(AtkText* text, gint offset, AtkTextBoundary boundary,
                 gint* start, gint* end) {
  gint s = 0;
  gint e = 0;
  g_free(TextAt(text, offset, boundary, &s, &e));
  // e is one past the unit and therefore the first character of the next: in "ab\ncd", by lines,
  // offset 1 gives e = 3 and the answer (3, 5). From the last unit on there is none.
  if (e >= Count()) {
    *start = *end = Count();
    return g_strdup("");
  }
  return TextAt(text, e, boundary, start, end);
}

// Where a character stands: the screen's rows and columns over the window.
void CharacterExtents(AtkText* /*text*/, gint offset, gint* x, gint* y,
                      gint* width, gint* height, AtkCoordType coords) {
  int row = 0;
  int column = 0;
  // Row and column are counted from the start of the text. In a window of 800 by 600 a cell is 10
  // by 24, so row 2, column 5 stands 50 right of and 48 below the window's corner.
  for (int i = 0; i < offset && i < Count(); ++i) {
    if (tree->chars[static_cast<std::size_t>(i)] == '\n') {
      ++row;
      column = 0;
    } else {
      ++column;
    }
  }
  const WindowPlace& p = tree->place;
  *width = p.width / kColumns;
  *height = p.height / kRows;
  *x = (coords == ATK_XY_SCREEN ? p.x : 0) + column * *width;
  *y = (coords == ATK_XY_SCREEN ? p.y : 0) + row * *height;
}

gint OffsetAtPoint(AtkText* /*text*/, gint x, gint y, AtkCoordType coords) {
  const WindowPlace& p = tree->place;
  // A window narrower than 80 or lower than 25 pixels would make a cell size of 0 and the
  // divisions below fail. This also covers the time before the first SetPlace, when the size is
  // still 0 by 0.
  if (p.width < kColumns || p.height < kRows) return -1;
  if (coords == ATK_XY_SCREEN) {
    x -= p.x;
    y -= p.y;
  }
  const int row = y / (p.height / kRows);
  const int column = x / (p.width / kColumns);
  int line = 0;
  int at = 0;
  // Skips one line end for each row above the point, which leaves `at` on the row's first
  // character.
  while (at < Count() && line < row) {
    if (tree->chars[static_cast<std::size_t>(at++)] == '\n') ++line;
  }
  // Stops at the row's line end, so a point to the right of a short row gives the end of that row
  // and not a character of the next.
  for (int c = 0; c < column && at < Count() &&
                  tree->chars[static_cast<std::size_t>(at)] != '\n';
       ++c) {
    ++at;
  }
  return at;
}

gint NoSelections(AtkText* /*text*/) { return 0; }
gchar* Selection(AtkText* /*text*/, gint /*n*/, gint* start, gint* end) {
  *start = *end = tree->caret;
  return nullptr;
}
// One run without attributes over the whole text; a null set is ATK's empty list.
AtkAttributeSet* RunAttributes(AtkText* /*text*/, gint /*offset*/, gint* start,
                               gint* end) {
  *start = 0;
  *end = Count();
  return nullptr;
}

void TextInit(AtkTextIface* iface) {
  iface->get_text = GetText;
  iface->get_character_at_offset = CharacterAt;
  iface->get_character_count = CharacterCount;
  iface->get_caret_offset = CaretOffset;
  iface->set_caret_offset = SetCaret;
  iface->get_text_at_offset = TextAt;
  iface->get_text_before_offset = TextBefore;
  iface->get_text_after_offset = TextAfter;
  iface->get_string_at_offset = StringAt;
  iface->get_character_extents = CharacterExtents;
  iface->get_offset_at_point = OffsetAtPoint;
  iface->get_n_selections = NoSelections;
  iface->get_selection = Selection;
  iface->get_run_attributes = RunAttributes;
}

struct CvText {
  AtkObject parent;
};
struct CvTextClass {
  AtkObjectClass parent_class;
};
G_DEFINE_TYPE_WITH_CODE(CvText, cv_text, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, TextInit)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT,
                                                  ComponentInit))

void cv_text_init(CvText* /*text*/) {}
// Built like FrameStates, with FOCUSED in place of ACTIVE; both follow the one flag, so window and
// text gain and lose the focus together.
AtkStateSet* TextStates(AtkObject* text) {
  AtkStateSet* states =
      ATK_OBJECT_CLASS(cv_text_parent_class)->ref_state_set(text);
  for (const AtkStateType s :
       {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE,
        ATK_STATE_SHOWING, ATK_STATE_FOCUSABLE, ATK_STATE_MULTI_LINE,
        ATK_STATE_EDITABLE}) {
    atk_state_set_add_state(states, s);
  }
  if (tree->focused) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
  return states;
}
void cv_text_class_init(CvTextClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_index_in_parent = FirstChild;
  atk->ref_state_set = TextStates;
}

// ---- The toolkit's side of ATK: the root, its name, the key snoopers. ----

AtkObject* Root() { return tree->app; }
const gchar* ToolkitName() { return kProgramName; }
const gchar* ToolkitVersion() { return "1.0"; }
// The returned id is the caller's handle for RemoveKeyListener. Ids count up and are not reused
// after a removal, so an old handle does not hit a newer listener.
guint AddKeyListener(AtkKeySnoopFunc listen, gpointer data) {
  const guint id = tree->next_listener++;
  tree->key_listeners.push_back({id, listen, data});
  return id;
}
void RemoveKeyListener(guint id) {
  std::erase_if(tree->key_listeners,
                [id](const Tree::KeyListener& l) { return l.id == id; });
}

// ---- Changes, as events the screen reader follows. ----

// `rows` as the text holds them.
std::vector<gunichar> Joined(const std::vector<std::string>& rows) {
  std::vector<gunichar> chars;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Line ends go between rows, not after the last: {"A", "", "B"} becomes "A\n\nB". The 26 rows
    // made at the start thus hold 25 line ends, and the row functions find the status line by
    // counting them. A row must hold no '\n' itself, or the rows after it shift.
    if (r > 0) chars.push_back('\n');
    const std::vector<gunichar> row = CharsOf(rows[r]);
    chars.insert(chars.end(), row.begin(), row.end());
  }
  return chars;
}

// The start of row `row` (from 0) in the text as it stands.
int RowStart(int row) {
  // In "A\n\nB" row 2 starts at 3, after the second line end. A row beyond the last gives Count().
  int at = 0;
  for (int r = 0; r < row && at < Count(); ++at) {
    if (tree->chars[static_cast<std::size_t>(at)] == '\n') ++r;
  }
  return at;
}

// The length leaves out the line end, so replacing a row by its length keeps the row count as it
// is.
int RowLength(int start) {
  int end = start;
  while (end < Count() && tree->chars[static_cast<std::size_t>(end)] != '\n') {
    ++end;
  }
  return end - start;
}

// Swaps `length` characters at `start` for `with` and tells the reader. The removal is emitted
// while the old characters still stand and the insertion once the new ones are in, so that text
// read back during either signal matches it. Positions and lengths are in characters. The caret is
// left alone; a caller that shifts text before it must set it anew.
void Replace(int start, int length, const std::vector<gunichar>& with) {
  if (length > 0) {
    gchar* gone = Utf8Of(tree->chars, start, start + length);
    g_signal_emit_by_name(tree->text, "text-remove", start, length, gone);
    g_free(gone);
  }
  auto& chars = tree->chars;
  chars.erase(chars.begin() + start, chars.begin() + start + length);
  chars.insert(chars.begin() + start, with.begin(), with.end());
  if (!with.empty()) {
    gchar* added = Utf8Of(with, 0, static_cast<int>(with.size()));
    g_signal_emit_by_name(tree->text, "text-insert", start,
                          static_cast<gint>(with.size()), added);
    g_free(added);
  }
}

// The screen's rows as the text holds them, the status line left out.
std::vector<std::string> RowsNow() {
  // Starts with one row because the first has no line end before it.
  std::vector<std::string> rows(1);
  for (const gunichar c : tree->chars) {
    if (c == '\n') {
      rows.emplace_back();
      continue;
    }
    char buffer[8];
    rows.back().append(buffer,
                       static_cast<std::size_t>(g_unichar_to_utf8(c, buffer)));
  }
  // Cuts off the 26th row, the status line, so that it is never compared with the screen's rows.
  rows.resize(kRows);
  return rows;
}

// The rows that changed, each replaced on its own, top down with the told
// last one last; a screen whose every row changed, replaced whole.
void ShowOnThread(const ReadScreen& screen) {
  // The text itself is the record of what was shown last; no second copy is kept that could drift
  // from it.
  const std::vector<std::string> before = RowsNow();
  std::vector<int> changed;
  for (std::size_t r = 0; r < screen.rows.size(); ++r) {
    if (r >= before.size() || before[r] != screen.rows[r]) {
      changed.push_back(static_cast<int>(r));
    }
  }
  // From four changed rows on, the reader gets one removal and one insertion instead of a pair for
  // each row.
  if (changed.size() > 3) {
    // A new screen: its rows whole; the status line keeps the last line
    // said there, which a screen reader may still be about to say.
    std::vector<std::string> rows = screen.rows;
    // Exactly 25 rows must go in, or the status line would no longer be found at row 25.
    rows.resize(kRows);
    // The replaced part runs from 0 to the end of row 24 and stops before its line end. With 25
    // rows of 3 characters, RowStart(24) is 96 and the length 99; the line end at 99 and the
    // status line from 100 on stay.
    Replace(0, RowStart(kRows - 1) + RowLength(RowStart(kRows - 1)),
            Joined(rows));
  } else {
    // Stable, so the other rows keep their order: changed rows 3, 7, 12 with told_last 7 become 3,
    // 12, 7. With -1 nothing moves.
    std::stable_partition(changed.begin(), changed.end(),
                          [&](int r) { return r != screen.told_last; });
    for (const int r : changed) {
      // Looked up afresh for each row, as an earlier replacement may have made the text before it
      // longer or shorter.
      const int start = RowStart(r);
      Replace(start, RowLength(start),
              CharsOf(screen.rows[static_cast<std::size_t>(r)]));
    }
  }
  // Worked out after the replacements, since it counts through the new text. A caret that keeps
  // its row and column still gets a new offset, and an event, when a row above it changes length.
  const int caret = RowStart(screen.caret_row) + screen.caret_column;
  if (caret != tree->caret) {
    tree->caret = caret;
    g_signal_emit_by_name(tree->text, "text-caret-moved", caret);
  }
}

void StatusOnThread(const std::string& line) {
  // There is no comparison with the old line, so the same words are removed and inserted again and
  // the reader hears of them again. The caret stands in the rows above, so its offset stays right.
  const int start = RowStart(kRows);
  Replace(start, Count() - start, CharsOf(line));
}

void FocusOnThread(bool focused) {
  // Repeated reports of the same focus make no events.
  if (focused == tree->focused) return;
  // Set before the notifications, because a reader that asks for the states in answer gets them
  // from this flag.
  tree->focused = focused;
  // The window first, so that its name is said, then the text's focus.
  atk_object_notify_state_change(tree->frame, ATK_STATE_ACTIVE, focused);
  g_signal_emit_by_name(tree->frame, focused ? "activate" : "deactivate");
  atk_object_notify_state_change(tree->text, ATK_STATE_FOCUSED, focused);
}

bool OfferOnThread(const OfferedKey& key) {
  AtkKeyEventStruct event{};
  event.type = key.press ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
  event.state = key.modifiers;
  event.keyval = key.keysym;
  // The length is in bytes. The string points into the key's own text, so the event is good only
  // during this call.
  event.length = static_cast<gint>(key.text.size());
  event.string = const_cast<gchar*>(key.text.c_str());
  event.keycode = key.keycode;
  event.timestamp = key.time_ms;
  bool taken = false;
  // A listener may remove itself: go through a copy.
  const std::vector<Tree::KeyListener> listeners = tree->key_listeners;
  for (const Tree::KeyListener& l : listeners) {
    // The listener is called before `taken` is looked at, so each one hears the key even after
    // another took it; the other way round, || would skip the rest.
    taken = l.listen(&event, l.data) != 0 || taken;
  }
  return taken;
}

// ---- Whether a screen reader listens: the registry's listeners. ----

// Events a screen reader follows a window by.
bool ReadersEvent(const gchar* event) {
  // Only the beginning of the name is compared: "object:state-changed" and "window:activate"
  // count, "mouse:button" does not. An empty name counts as well.
  return event[0] == '\0' || g_str_has_prefix(event, "object") ||
         g_str_has_prefix(event, "window") || g_str_has_prefix(event, "focus");
}

class AtkWindow : public AccessibleWindow {
 public:
  ~AtkWindow() override {
    // Null after a failed Start, when there is neither a loop to stop nor a thread to join.
    if (context_ == nullptr) return;
    // The bridge and the connection are taken down on the thread that uses them, and the loop is
    // quit last. The join then holds this object alive until that job, which uses its members, is
    // done.
    Post([this] {
      if (registry_ != nullptr) g_object_unref(registry_);
      registry_ = nullptr;
      atk_bridge_adaptor_cleanup();
      g_main_loop_quit(loop_);
    });
    if (thread_.joinable()) thread_.join();
  }

  // Runs the thread and waits until it reports: an empty string means that the tree, the bridge
  // and the loop are ready, anything else is the reason for the failure. The promise also makes
  // context_ and loop_, written by the thread before it, visible here.
  bool Start(const std::string& title, std::string& problem) {
    std::promise<std::string> started;
    std::future<std::string> outcome = started.get_future();
    thread_ = std::thread([this, title, &started] { Run(title, started); });
    if (outcome.wait_for(std::chrono::seconds(10)) !=
        std::future_status::ready) {
      problem = "the accessibility bus did not answer";
      // It may never end: the process's end takes it, and this object,
      // which it uses, is left to it.
      thread_.detach();
      context_ = nullptr;
      abandoned_ = true;
      return false;
    }
    problem = outcome.get();
    if (!problem.empty()) {
      // The thread has reported its failure and is about to return. It must be joined, as
      // destroying a joinable std::thread ends the program; with context_ null, Post and the
      // destructor then do nothing.
      thread_.join();
      context_ = nullptr;
      return false;
    }
    return true;
  }

  void Show(const ReadScreen& screen) override {
    // The screen is captured by value, because the job runs after the caller has gone on.
    Post([screen] { ShowOnThread(screen); });
  }
  void SetTitle(const std::string& title) override {
    Post([title] { atk_object_set_name(tree->frame, title.c_str()); });
  }
  void SetStatus(const std::string& line) override {
    Post([line] { StatusOnThread(line); });
  }
  void SetFocused(bool focused) override {
    Post([focused] { FocusOnThread(focused); });
  }
  void SetPlace(const WindowPlace& place) override {
    // Only stored, with no event: the extents are worked out from it when the reader asks.
    Post([place] { tree->place = place; });
  }
  bool Offer(const OfferedKey& key) override {
    // Shared between this call and the job, which may run only after the wait here has ended; a
    // promise on the stack would be gone by then. For the same reason the key is copied. A late
    // answer is dropped.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> taken = answer->get_future();
    Post([key, answer] { answer->set_value(OfferOnThread(key)); });
    return taken.wait_for(kKeyAnswer) == std::future_status::ready &&
           taken.get();
  }
  bool ReaderListens() const override { return listens_.load(); }
  // Start gave up on the thread, which still runs.
  bool abandoned() const { return abandoned_; }

 private:
  // G_SOURCE_REMOVE makes the job run once; GLib then calls DropJob, which frees it. DropJob is
  // also called for a job whose source is destroyed before it ran.
  static gboolean RunJob(gpointer job) {
    (*static_cast<std::function<void()>*>(job))();
    return G_SOURCE_REMOVE;
  }
  static void DropJob(gpointer job) {
    delete static_cast<std::function<void()>*>(job);
  }
  void Post(std::function<void()> job) {
    if (context_ == nullptr) return;
    // While the module's thread holds the context, GLib queues the job for it. If no thread held
    // it, this call could run the job at once on the caller's own thread.
    g_main_context_invoke_full(context_, G_PRIORITY_DEFAULT, &RunJob,
                               new std::function<void()>(std::move(job)),
                               &DropJob);
  }

  void Run(const std::string& title, std::promise<std::string>& started) {
    // The default context, made this thread's: the bridge's connection and
    // its replies are dispatched here, and nowhere else in the program
    // runs GLib.
    context_ = g_main_context_default();
    // Held from here until the loop has ended, which is what sends each posted job to this thread.
    if (g_main_context_acquire(context_) == FALSE) {
      started.set_value("GLib's main context is another thread's");
      return;
    }
    // Static, because the ATK callbacks reach it through the global pointer and have no window to
    // ask.
    static Tree the_tree;
    tree = &the_tree;
    // The hooks are set on ATK's utility class itself and must be in place, with the tree
    // complete, before the bridge starts, since it asks for the root.
    auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = Root;
    util->get_toolkit_name = ToolkitName;
    util->get_toolkit_version = ToolkitVersion;
    util->add_key_event_listener = AddKeyListener;
    util->remove_key_event_listener = RemoveKeyListener;

    tree->app = ATK_OBJECT(g_object_new(cv_app_get_type(), nullptr));
    atk_object_set_role(tree->app, ATK_ROLE_APPLICATION);
    atk_object_set_name(tree->app, kProgramName);
    tree->frame = ATK_OBJECT(g_object_new(cv_frame_get_type(), nullptr));
    atk_object_set_role(tree->frame, ATK_ROLE_FRAME);
    atk_object_set_name(tree->frame, title.c_str());
    // The way up, matching the way down that AppChild gives; the reader walks both.
    atk_object_set_parent(tree->frame, tree->app);
    tree->text = ATK_OBJECT(g_object_new(cv_text_get_type(), nullptr));
    atk_object_set_role(tree->text, ATK_ROLE_TERMINAL);
    atk_object_set_name(tree->text, "Screen");
    atk_object_set_parent(tree->text, tree->frame);
    // The screen's rows, then the status line.
    tree->chars = Joined(std::vector<std::string>(kRows + 1));

    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
      g_main_context_release(context_);
      started.set_value("ATK's bridge to the accessibility bus cannot start");
      return;
    }
    // Its blocking calls count against the time Start waits. If it fails, the window still works,
    // but ReaderListens stays false.
    WatchRegistry();
    // Made before success is reported, as the destructor's job quits this loop. Jobs posted before
    // it runs wait in the context.
    loop_ = g_main_loop_new(context_, FALSE);
    started.set_value("");
    g_main_loop_run(loop_);
    g_main_loop_unref(loop_);
    g_main_context_release(context_);
  }

  // The registry's listeners, now and whenever one comes or goes.
  void WatchRegistry() {
    GError* error = nullptr;
    GDBusConnection* session =
        g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (session == nullptr) {
      g_clear_error(&error);
      return;
    }
    GVariant* address = g_dbus_connection_call_sync(
        session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
        nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE,
        kRegistryAnswerMs, nullptr, &error);
    g_object_unref(session);
    if (address == nullptr) {
      g_clear_error(&error);
      return;
    }
    const gchar* where = nullptr;
    // "&s" borrows the string from `address`, which therefore is released only after the
    // connection has been made.
    g_variant_get(address, "(&s)", &where);
    // A connection of its own to the accessibility bus, whose address the session bus gave.
    // MESSAGE_BUS_CONNECTION makes GDBus register with the bus, which is needed to call and hear
    // others on it.
    registry_ = g_dbus_connection_new_for_address_sync(
        where,
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_variant_unref(address);
    if (registry_ == nullptr) {
      g_clear_error(&error);
      return;
    }
    for (const char* signal :
         {"EventListenerRegistered", "EventListenerDeregistered"}) {
      g_dbus_connection_signal_subscribe(
          registry_, "org.a11y.atspi.Registry", "org.a11y.atspi.Registry",
          signal, "/org/a11y/atspi/registry", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
          &ListenersChanged, this, nullptr);
    }
    // Asked after subscribing, so that a listener coming in between is caught by the signal.
    AskListeners();
  }

  static void ListenersChanged(GDBusConnection* /*connection*/,
                               const gchar* /*sender*/, const gchar* /*path*/,
                               const gchar* /*interface*/,
                               const gchar* /*signal*/,
                               GVariant* /*parameters*/, gpointer self) {
    static_cast<AtkWindow*>(self)->AskListeners();
  }

  void AskListeners() {
    // The whole list is asked for after each change, instead of keeping count from the signals.
    // The call does not block, so keys and screen changes go on meanwhile.
    g_dbus_connection_call(
        registry_, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
        "org.a11y.atspi.Registry", "GetRegisteredEvents", nullptr,
        G_VARIANT_TYPE("(a(ss))"), G_DBUS_CALL_FLAGS_NONE, kRegistryAnswerMs,
        nullptr, &Listeners, this);
  }

  static void Listeners(GObject* connection, GAsyncResult* result,
                        gpointer self) {
    GVariant* reply = g_dbus_connection_call_finish(
        G_DBUS_CONNECTION(connection), result, nullptr);
    // Without a reply the last answer stands.
    if (reply == nullptr) return;
    bool listens = false;
    GVariantIter* events = nullptr;
    g_variant_get(reply, "(a(ss))", &events);
    const gchar* name = nullptr;
    const gchar* event = nullptr;
    // Computed from the full list each time, so it falls back to false when the last fitting
    // listener has gone. The names are borrowed from the reply, which must outlive the loop.
    while (g_variant_iter_next(events, "(&s&s)", &name, &event)) {
      listens = listens || ReadersEvent(event);
    }
    g_variant_iter_free(events);
    g_variant_unref(reply);
    static_cast<AtkWindow*>(self)->listens_.store(listens);
  }

  // Also the sign that the window is running: while it is null, jobs are dropped.
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* registry_ = nullptr;
  // Atomic because the module's thread stores it and the window's thread reads it without a job.
  std::atomic<bool> listens_{false};
  bool abandoned_ = false;
  std::thread thread_;
};

// On success the caller gets the object and its ownership; on failure null, with the reason in
// `problem`, which must not be null.
AccessibleWindow* Open(const char* title, std::string* problem) {
  auto window = std::make_unique<AtkWindow>();
  if (!window->Start(title, *problem)) {
    if (window->abandoned()) window.release();  // NOLINT: the thread's now
    return nullptr;
  }
  return window.release();
}

}  // namespace
}  // namespace chirovista

// The unmangled, visible name is what a lookup by kAccessModuleEntries finds, so the two must stay
// the same. Written without braces, extern "C" also gives the const external linkage, which it
// would otherwise lack.
extern "C" __attribute__((visibility("default")))
const chirovista::AccessModuleEntries chirovista_access_entries{
    &chirovista::Open};
