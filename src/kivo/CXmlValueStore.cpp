/*
 * Keeps named values and nested sub-stores in a TinyXML tree and, for a store with a URI, writes
 * the tree to its file after a change. A store call escapes the name, edits the element this
 * object points to, flags the whole parent chain as changed and calls save, which climbs to the
 * root, where the writing happens. The typed calls convert to or from text and go through
 * storeString and loadString. Root and sub-stores share the mutex and the document; a sub-store
 * works only while the root still holds that same document.
 */
#include "kivo/CXmlValueStore.h"

#include "kivo/Base64.h"
#include "kivo/CConstArray.h"
#include "kivo/CDouble.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInt.h"
#include "kivo/CInt64.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CInvalidObjectStateError.h"
#include "kivo/CJsonParser.h"
#include "kivo/CLock.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CParseError.h"
#include "kivo/IInStream.h"
#include "kivo/IOutStream.h"
#include "kivo/IPathes.h"
#include "kivo/IStreamManager.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/IURI.h"
#include "kivo/SaveWholeFile.h"
#include "kivo/XmlNesting.h"

#include <tinyxml.h>

#include <cstring>
#include <vector>

namespace kivo {

namespace {

// Given only to roots made here; a root read from a file keeps its own name.
const char kRootName[] = "valuestore";
const char kByteOrderMark[] = "\xEF\xBB\xBF";

// TinyXML's own rule for element and attribute names, so that whatever the
// store writes reads back.
class XmlNameRule : public TiXmlBase {
public:
    // Deriving from TiXmlBase gives access to its protected ReadName. That returns the place where
    // the name ends, or null when none starts, so the whole text must be consumed: "a/b" stops at
    // the slash and is refused.
    static bool accepts(const std::string& name) {
        TIXML_STRING read;
        const char* end = ReadName(name.c_str(), &read, TIXML_ENCODING_UTF8);
        return end && end == name.c_str() + name.size();
    }
};

// A string without data becomes empty text, never a null pointer handed to std::string.
std::string utf8Of(const String& text) {
    String utf8 = String::toUTF8(text);
    const char* data = static_cast<const char*>(utf8->getData());
    return data ? std::string(data, static_cast<size_t>(utf8->getByteLength())) : std::string();
}

String textOfUtf8(const char* utf8) {
    return String::wideFromUTF8(reinterpret_cast<const unsigned char*>(utf8), static_cast<int>(std::strlen(utf8)));
}

// A leading "-" or digit cannot start an XML name, and a space cannot be in one.
std::string escapedName(const String& name) {
    String escaped = name;
    uint32_t first = name->charAtChecked(0);
    if (first == '-' || (first >= '0' && first <= '9'))
        escaped = String("__L__") + name;
    return utf8Of(escaped.replace(" ", "__32__"));
}

// Undoes escapedName for listings: "__L__1st__32__value" becomes "1st value".
String unescapedName(const char* xmlName) {
    return textOfUtf8(xmlName).replace("__L__", "").replace("__32__", " ");
}

// The escaped name for writing; a name TinyXML could not read back is refused.
std::string writableName(const String& name, const char* method, const IBase* store) {
    // The check runs on the escaped form, so "1st value" passes, while the error shows the name as
    // the caller wrote it.
    std::string xmlName = escapedName(name);
    if (!XmlNameRule::accepts(xmlName))
        throw CInvalidArgError("'" + name + "' is no valid XML name", String(method), store);
    return xmlName;
}

// loadBool compares with the same "true", so the two must change together.
String textOfBool(bool value) {
    return String(value ? "true" : "false");
}

// The parse error of a file: "%LINE%" becomes the line (from 1, "?" for
// none), then "%FILE%" the file's name ("?" without a URI).
CParseError parseError(const String& message, int32_t line, const IURI* file) {
    // The file name goes in last, so a file whose name contains "%LINE%" is still reported
    // unaltered.
    return CParseError(message.replace("%LINE%", line > 0 ? CInt::toString(line) : String("?"))
                           .replace(String("%FILE%"), file ? file->getFilename() : String("?")));
}

// The names are copied into an array of their own, so the enumeration does not walk the tree after
// the lock is released.
P<IConstEnum> enumerationOf(const std::vector<String>& names) {
    P<CConstArray> array = CConstArray::create();
    for (const String& name : names)
        array->add(name.get());
    return array->createConstEnum();
}

} // namespace

CXmlValueStore::CXmlValueStore(const CURI& uri, uint32_t mode)
    : m_document(std::make_shared<TiXmlDocument>()), m_element(nullptr), m_uri(uri), m_modified(false),
      m_mode(mode), m_valuesAsAttributes(true) {
    // This is one global switch of TinyXML, shared by every document in the process, not a setting
    // of this store.
    TiXmlBase::SetCondenseWhiteSpace(true);
    // m_element is null until reload has found or made the root element.
    reload();
}

CXmlValueStore::CXmlValueStore()
    : m_document(std::make_shared<TiXmlDocument>()), m_element(nullptr), m_modified(false), m_mode(3),
      m_valuesAsAttributes(false) {
    TiXmlBase::SetCondenseWhiteSpace(true);
    // The document takes ownership of the linked element; m_element merely points into it.
    m_element = m_document->LinkEndChild(new TiXmlElement(kRootName))->ToElement();
}

// A sub-store takes over the lock, the document and the way values are held, and keeps a pointer
// to its parent through which saves and change marks travel. Its own URI stays empty.
CXmlValueStore::CXmlValueStore(CXmlValueStore* parent, TiXmlElement* element, uint32_t mode)
    : m_mutex(parent->m_mutex), m_document(parent->m_document), m_element(element), m_parent(parent),
      m_modified(false), m_mode(mode), m_valuesAsAttributes(parent->m_valuesAsAttributes) {}

CXmlValueStore::~CXmlValueStore() {}

// A reload swaps the document of the root alone, while a sub-store keeps the one it was opened on.
// Comparing the two at the top of the parent chain therefore tells whether m_element still belongs
// to the current tree.
TiXmlElement* CXmlValueStore::element() const {
    const CXmlValueStore* root = this;
    while (root->m_parent)
        root = root->m_parent.get();
    if (root->m_document != m_document)
        throw CInvalidObjectStateError(String("the root store has read its file again since this sub-store was opened"),
                                       this);
    return m_element;
}

TiXmlElement* CXmlValueStore::valueElement(const std::string& xmlName) const {
    for (TiXmlElement* child = element()->FirstChildElement(xmlName.c_str()); child;
         child = child->NextSiblingElement(xmlName.c_str())) {
        // Values and sub-stores may share a name in the in-memory form. With an "a" element
        // holding child elements followed by an "a" element holding text, the first is passed over
        // and the second returned.
        if (child->FirstChild() && child->FirstChild()->ToText())
            return child;
    }
    return nullptr;
}

// The root's flag is the one save looks at, so the mark has to travel all the way up.
void CXmlValueStore::markChanged() {
    for (CXmlValueStore* store = this; store; store = store->m_parent.get())
        store->m_modified = true;
}

void CXmlValueStore::load(IInStream&) {
    throw CMethodNotImplementedError(String("CXmlValueStore::load"), this);
}

void CXmlValueStore::store(IOutStream&) {
    throw CMethodNotImplementedError(String("CXmlValueStore::store"), this);
}

void CXmlValueStore::assignTo(IValueStore&) {
    throw CMethodNotImplementedError(String("CXmlValueStore::assignTo"), this);
}

uint32_t CXmlValueStore::getMode() {
    return m_mode;
}

// ---- values

void CXmlValueStore::storeString(const String& name, const String& value) {
    CLock lock(m_mutex);
    // The name is checked before the tree is touched, so a refused name leaves the store
    // unchanged.
    std::string xmlName = writableName(name, "CXmlValueStore::storeString", this);
    std::string text = utf8Of(value);
    TiXmlElement* own = element();
    if (m_valuesAsAttributes) {
        own->SetAttribute(xmlName.c_str(), text.c_str());
    } else if (TiXmlElement* existing = valueElement(xmlName)) {
        // Only the text node is rewritten, so the element keeps its place among its siblings.
        existing->FirstChild()->SetValue(text.c_str());
    } else {
        TiXmlElement* added = own->LinkEndChild(new TiXmlElement(xmlName.c_str()))->ToElement();
        added->LinkEndChild(new TiXmlText(text.c_str()));
    }
    // The mark must come before save, which returns without writing when the root is not flagged.
    markChanged();
    save();
}

// Like the other typed calls it takes no lock itself: storeString does the locking, the name check
// and the saving.
void CXmlValueStore::storeInt(const String& name, int32_t value) {
    storeString(name, CInt::toString(value));
}

void CXmlValueStore::storeInt64(const String& name, int64_t value) {
    storeString(name, CInt64::toString(value));
}

void CXmlValueStore::storeBool(const String& name, bool value) {
    storeString(name, textOfBool(value));
}

void CXmlValueStore::storeDouble(const String& name, double value) {
    storeString(name, CDouble::toString(value));
}

void CXmlValueStore::storeBinary(const String&, const IMemoryBlock&) {
    throw CMethodNotImplementedError(String(), this);
}

// The bytes are held as Base64 text, which loadBinary decodes again.
void CXmlValueStore::storeBinary(const String& name, const void* data, uint32_t byteCount) {
    storeString(name, encodeBase64(static_cast<const uint8_t*>(data), static_cast<int32_t>(byteCount)));
}

String CXmlValueStore::loadString(const String& name, const String& defaultValue, bool* found) {
    CLock lock(m_mutex);
    // Reading does not check the name as writing does: one that could never be written is just not
    // found.
    std::string xmlName = escapedName(name);
    const char* text = nullptr;
    if (m_valuesAsAttributes) {
        text = element()->Attribute(xmlName.c_str());
    } else if (TiXmlElement* value = valueElement(xmlName)) {
        text = value->FirstChild()->Value();
    }
    // An empty value that is present still counts as found, because only a null pointer means
    // absent.
    if (found)
        *found = text != nullptr;
    return text ? textOfUtf8(text) : defaultValue;
}

// The default makes the same trip through text as a stored value. A stored "yes" gives false even
// when the default is true.
bool CXmlValueStore::loadBool(const String& name, bool defaultValue, bool* found) {
    return loadString(name, textOfBool(defaultValue), found)->equals("true");
}

int32_t CXmlValueStore::loadInt(const String& name, int32_t defaultValue, bool* found) {
    String text = loadString(name, CInt::toString(defaultValue), found);
    // The default's text is never empty, so empty text here means a stored empty value, which
    // reads as 0 and not as the default.
    return text->isEmpty() ? 0 : CInt::parse(text, 10);
}

int64_t CXmlValueStore::loadInt64(const String& name, int64_t defaultValue, bool* found) {
    String text = loadString(name, CInt64::toString(defaultValue), found);
    return text->isEmpty() ? 0 : CInt64::parse(text, 10);
}

double CXmlValueStore::loadDouble(const String& name, double defaultValue, bool* found) {
    // The default is turned into text and parsed back as well, so it comes out with the same
    // rounding as a stored number: 0.12345678 returns as 0.123457.
    String text = loadString(name, CDouble::toString(defaultValue), found);
    return text->isEmpty() ? 0.0 : CDouble::parse(text);
}

P<IMemoryBlock> CXmlValueStore::loadBinary(const String& name, const P<IMemoryBlock>& defaultValue, bool* found) {
    String text = loadString(name, String(), found);
    // A stored empty value gives the default as well, while found still reports true because the
    // text was there.
    if (text->isEmpty())
        return defaultValue;
    std::string base64 = utf8Of(text);
    return decodeBase64(base64.c_str(), static_cast<int32_t>(base64.size()), nullptr);
}

bool CXmlValueStore::hasValue(const String& name) {
    CLock lock(m_mutex);
    std::string xmlName = escapedName(name);
    if (m_valuesAsAttributes)
        return element()->Attribute(xmlName.c_str()) != nullptr;
    return valueElement(xmlName) != nullptr;
}

P<IConstEnum> CXmlValueStore::getValueNames() {
    CLock lock(m_mutex);
    std::vector<String> names;
    TiXmlElement* own = element();
    if (m_valuesAsAttributes) {
        for (const TiXmlAttribute* attribute = own->FirstAttribute(); attribute; attribute = attribute->Next())
            names.push_back(unescapedName(attribute->Name()));
    } else {
        for (TiXmlElement* child = own->FirstChildElement(); child; child = child->NextSiblingElement()) {
            // The same test as in valueElement, so a name listed here is one that loadString can
            // find; elements starting with anything but text are left out.
            if (child->FirstChild() && child->FirstChild()->ToText())
                names.push_back(unescapedName(child->Value()));
        }
    }
    return enumerationOf(names);
}

void CXmlValueStore::removeValue(const String& name) {
    CLock lock(m_mutex);
    std::string xmlName = escapedName(name);
    TiXmlElement* own = element();
    if (m_valuesAsAttributes)
        own->RemoveAttribute(xmlName.c_str());
    else if (TiXmlElement* value = valueElement(xmlName))
        own->RemoveChild(value);
    markChanged();
    save();
}

// ---- sub-stores

P<IValueStore> CXmlValueStore::openSubValueStore(const String& name, uint32_t mode) {
    CLock lock(m_mutex);
    std::string xmlName = escapedName(name);
    TiXmlElement* own = element();
    TiXmlElement* child = own->FirstChildElement(xmlName.c_str());
    if (!child) {
        // Bit 2 of the mode allows creation: for a missing name, mode 1 returns null and mode 3
        // adds the element and saves.
        if (!(mode & 2))
            return nullptr;
        // Only creation needs a name TinyXML can read back, so the check waits until the lookup
        // has failed.
        xmlName = writableName(name, "CXmlValueStore::openSubValueStore", this);
        child = own->LinkEndChild(new TiXmlElement(xmlName.c_str()))->ToElement();
        markChanged();
        save();
    }
    return P<IValueStore>(P<CXmlValueStore>::takeOver(new CXmlValueStore(this, child, mode)));
}

bool CXmlValueStore::hasSubValueStore(const String& name) {
    CLock lock(m_mutex);
    return element()->FirstChildElement(escapedName(name).c_str()) != nullptr;
}

P<IConstEnum> CXmlValueStore::getSubValueStoreNames() {
    CLock lock(m_mutex);
    std::vector<String> names;
    // Every child element is listed, whether or not it holds text.
    for (TiXmlElement* child = element()->FirstChildElement(); child; child = child->NextSiblingElement())
        names.push_back(unescapedName(child->Value()));
    return enumerationOf(names);
}

void CXmlValueStore::removeSubValueStore(const String& name) {
    CLock lock(m_mutex);
    TiXmlElement* own = element();
    TiXmlElement* child = own->FirstChildElement(escapedName(name).c_str());
    // A name that is not there changes nothing, so the file is not written.
    if (!child)
        return;
    own->RemoveChild(child);
    markChanged();
    save();
}

// ---- the file

void CXmlValueStore::save() {
    // Callers such as storeString already hold this lock, and the climb to the parent takes it
    // once more, so it has to allow re-entry by the same thread.
    CLock lock(m_mutex);
    if (m_parent) {
        m_parent->save();
        return;
    }
    if (!m_modified || m_uri.isEmpty())
        return;
    saveWholeFile(m_uri, [this](IOutStream& output) { writeFile(output); });
    // Until the next change there is nothing more to write; a failed save
    // leaves the store changed, so the next one tries again.
    m_modified = false;
}

void CXmlValueStore::writeFile(IOutStream& output) const {
    if (output.isClosed())
        return;
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    printer.SetLineBreak("\n");
    // Only the root element is printed; a declaration or comment standing outside it in the file
    // read earlier is not written back.
    m_element->Accept(&printer);
    std::string bytes = kByteOrderMark;
    bytes.append(printer.CStr(), printer.Size());
    output.write(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void CXmlValueStore::reload() {
    CLock lock(m_mutex);
    // This covers the in-memory store and also sub-stores, which carry no URI; for them a reload
    // does nothing.
    if (m_uri.isEmpty())
        return;
    // The document is replaced only once readFile has succeeded. If the file is missing or the
    // read throws, the current tree stays and open sub-stores go on working.
    if (getGlobalInstance<IPathes>()->fileExists(&m_uri))
        m_document = readFile();
    // Needed for a new file, whose document is still empty, and for one that parses without
    // holding an element. Otherwise the first element serves as root, whatever its name.
    if (!m_document->FirstChildElement())
        m_document->LinkEndChild(new TiXmlElement(kRootName));
    m_element = m_document->FirstChildElement();
}

std::shared_ptr<TiXmlDocument> CXmlValueStore::readFile() const {
    P<IInStream> input = openInStream(m_uri, 1);
    int64_t size = input->getSize();
    // One zero byte more than the file holds, so 10 bytes get 11: both the nesting check and Parse
    // take the buffer without a length and need the terminator.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    if (size > 0)
        input->readFully(buffer.data(), static_cast<int32_t>(size));
    // Taken from the stream before it is closed, to name the file in either error below.
    P<IURI> streamUri = input->getURI();
    input->close();

    // TinyXML reads nested elements by recursion: a text nested deep enough
    // would exhaust the stack. The JSON reader's limit serves here too.
    if (int32_t line = lineOfXmlElementDeeperThan(buffer.data(), CJsonParser::kMaxDepth))
        throw parseError(localize(String("kivo.CXmlValueStore.XMLNestingError"),
                                  String("XML Parse Error in file '%FILE%', line %LINE%: elements nested deeper "
                                         "than %DEPTH%."))
                             .replace("%DEPTH%", CInt::toString(CJsonParser::kMaxDepth)),
                         line, streamUri.get());

    auto document = std::make_shared<TiXmlDocument>();
    // Set again right before parsing, since other code may have changed the global switch since
    // the store was made.
    TiXmlBase::SetCondenseWhiteSpace(true);
    document->Parse(buffer.data());
    if (!document->Error())
        return document;
    // TinyXML counts rows from 1 and gives 0 where it has no position, as for an empty file.
    throw parseError(localize(String("kivo.gui.CGUIBuilder.XMLParseError"),
                              String("XML Parse Error in file '%FILE%', line %LINE%.")),
                     document->ErrorRow(), streamUri.get());
}

} // namespace kivo
