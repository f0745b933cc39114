/*
 * Refuses a photo by its first bytes and by the size its header states, using a decompressor made
 * for this one call.
 */
#include "photos/jpeg_check.h"

#include <turbojpeg.h>

namespace zserver {

Result<JpegSize> CheckJpegHeader(const std::string& bytes) {
  // A JPEG starts with FF D8. The length is tested first, so the indexing stays in bounds.
  if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
      static_cast<unsigned char>(bytes[1]) != 0xD8)
    return Error{"not a JPEG"};
  tjhandle handle = tjInitDecompress();
  if (handle == nullptr) return Error{"the JPEG reader cannot start"};
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  int rc = tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<unsigned long>(bytes.size()), &width, &height,
                               &subsampling, &colorspace);
  tjDestroy(handle);
  if (rc != 0) return Error{"not a readable JPEG"};
  // The limit itself passes: 4096 x 4096 is accepted, 4097 x 10 is not.
  if (width <= 0 || height <= 0 || width > kMaxPhotoSide || height > kMaxPhotoSide)
    return Error{"the photo is larger than 4096 pixels a side"};
  return JpegSize{width, height};
}

}  // namespace zserver
