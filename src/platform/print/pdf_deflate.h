// A PDF's streams packed as zlib data, by one compressor kept for all of
// them: setting one up takes a quarter of a megabyte, mapped and faulted in
// anew for every stream of every printout.
#pragma once

#include <string>
#include <string_view>

namespace chirovista {

// `data` deflated, byte for byte as a compressor set up for it alone gives;
// empty if zlib fails.
std::string Deflated(std::string_view data);

}  // namespace chirovista
