// Makes e-mails that Simple MAPI hands to the user's mail program.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IMailFactory.h"

namespace kivo {
namespace win32 {

class CMailFactory : public CObject, public virtual IMailFactory {
public:
    CMailFactory();

    P<IMail> CreateMail() override;
};

} // namespace win32
} // namespace kivo
