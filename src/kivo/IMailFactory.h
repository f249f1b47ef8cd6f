// Makes e-mails that are handed to the user's mail program.
#pragma once

#include "kivo/IBase.h"
#include "kivo/IMail.h"
#include "kivo/P.h"

namespace kivo {

class IMailFactory : public virtual IBase {
public:
    // A new, empty mail; never null.
    virtual P<IMail> CreateMail() = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<IMailFactory> createGlobalInstance<IMailFactory>();

} // namespace kivo
