// A compiled HTML help file (".chm") whose topics HtmlHelpW shows. A topic
// names a page of the file without its ".htm", with "." and "/" written as
// "_", optionally followed by "#" and an anchor.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IHelp.h"
#include "kivo/IURI.h"
#include "kivo/P.h"

#include <string>

namespace kivo {
namespace win32 {

class CChmHelp : public CObject, public virtual IHelp {
public:
    // Keeps a copy of the URI.
    explicit CChmHelp(const IURI* uri);

    void ShowTopic(const String& topic) override;

    // What HtmlHelpW is given for the topic: the file's short path alone for
    // the null string, else the path, "::/" and the topic's page.
    static std::wstring targetOf(const std::wstring& shortPath, const String& topic);

private:
    P<IURI> m_uri;
};

} // namespace win32
} // namespace kivo
