// Makes e-mails that are handed to the user's mail program.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"

namespace kivo {

class IMailFactory : public virtual IBase {
};

template <class I> P<I> createGlobalInstance();
template <> P<IMailFactory> createGlobalInstance<IMailFactory>();

} // namespace kivo
