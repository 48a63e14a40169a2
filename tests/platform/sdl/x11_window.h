// For the X test tools: the first window of a name, searched depth first.
#pragma once

#include <X11/Xlib.h>

#include <cstring>

inline Window FindNamedWindow(Display* x, Window root, const char* name) {
  char* window_name = nullptr;
  if (XFetchName(x, root, &window_name) != 0 && window_name != nullptr) {
    const bool same = std::strcmp(window_name, name) == 0;
    XFree(window_name);
    if (same) return root;
  }
  Window parent = 0, root_return = 0, *children = nullptr;
  unsigned n = 0;
  if (XQueryTree(x, root, &root_return, &parent, &children, &n) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && found == 0; ++i) {
    found = FindNamedWindow(x, children[i], name);
  }
  if (children != nullptr) XFree(children);
  return found;
}
