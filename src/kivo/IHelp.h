// A help file whose topics the system's help viewer shows.
#pragma once

#include "kivo/IBase.h"
#include "kivo/String.h"

namespace kivo {

class IHelp : public virtual IBase {
public:
    // Opens the topic, a page name with an optional "#" anchor; the null
    // string opens the file at its default page. A missing file or page is
    // left to the viewer and not reported.
    virtual void ShowTopic(const String& topic) = 0;
};

} // namespace kivo
