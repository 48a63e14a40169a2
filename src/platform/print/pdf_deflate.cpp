#include "platform/print/pdf_deflate.h"

#include <zlib.h>

#include <limits>
#include <mutex>

namespace chirovista {
namespace {

// Level 3 of 9: the printout's streams come out 5 % larger than at zlib's
// default (6), and are packed in two thirds of the time.
constexpr int kLevel = 3;

class Compressor {
 public:
  Compressor() { ready_ = deflateInit(&stream_, kLevel) == Z_OK; }
  ~Compressor() {
    if (ready_) deflateEnd(&stream_);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;

  std::string Pack(std::string_view data) {
    // A reset compressor starts as a new one does: the same bytes out.
    if (!ready_ || data.size() > std::numeric_limits<uInt>::max() / 2 ||
        deflateReset(&stream_) != Z_OK) {
      return {};
    }
    std::string out(deflateBound(&stream_, static_cast<uLong>(data.size())),
                    '\0');
    // zlib only reads its input.
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream_.avail_in = static_cast<uInt>(data.size());
    stream_.next_out = reinterpret_cast<Bytef*>(out.data());
    stream_.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) return {};
    out.resize(stream_.total_out);
    return out;
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

}  // namespace

std::string Deflated(std::string_view data) {
  static std::mutex taken;
  static Compressor compressor;
  const std::lock_guard hold(taken);
  return compressor.Pack(data);
}

}  // namespace chirovista
