/*
 * Gives each caller a new, empty mail with the default library and key.
 */
#include "kivo/win32/CMailFactory.h"

#include "kivo/win32/CMail.h"

namespace kivo {
namespace win32 {

CMailFactory::CMailFactory() {}

P<IMail> CMailFactory::CreateMail() {
    return make<CMail>();
}

} // namespace win32
} // namespace kivo
