#include "kivo/media/CMediaException.h"

namespace kivo {
namespace media {

CMediaException::CMediaException(const String& message, const String& type) : CException(message, type) {}

} // namespace media
} // namespace kivo
