/*
 * Turns queries on the global ISystem and on diagnosticInfoSources() into aligned log lines. The
 * block writers each make a Block, which holds the log manager and the component name, log a title
 * and pass their values through formatted(). The process list adds shared state: writeProcessList
 * takes two snapshots, and writeProcessTree and collectChildProcesses recurse while using up the
 * second one. Missing texts of the main executable become warnings, whereas a missing module file
 * ends its block before the title.
 */
#include "kivo/DiagnosticInfo.h"

#include "kivo/CArray.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CStringFormat.h"
#include "kivo/CVersion.h"
#include "kivo/Cast.h"
#include "kivo/COSVersionInfo.h"
#include "kivo/DiagnosticInfoSources.h"
#include "kivo/IArray.h"
#include "kivo/IDisplayInformation.h"
#include "kivo/IDisplaySetting.h"
#include "kivo/IFileInformation.h"
#include "kivo/ILogManager.h"
#include "kivo/IProcessInformation.h"
#include "kivo/IProcessorInformation.h"
#include "kivo/ISystem.h"
#include "kivo/IURI.h"
#include "kivo/MemoryInfo.h"
#include "kivo/NativePath.h"

#include <cstdint>
#include <string>

namespace kivo {

namespace {

// The type of the value, not the placeholder letter, chooses between this overload and the int
// one, so the two have to agree in each format text.
void push(CStringFormat& format, const String& value) {
    format.doString(value);
}

void push(CStringFormat& format, int value) {
    format.doInt(value, true);
}

template <class... Values>
String formatted(const char* text, const Values&... values) {
    // The fold over the comma operator pushes the values from left to right, so they must be
    // passed in the order of their placeholders: '%dx%d' with 1920 and 1080 gives '1920x1080'.
    CStringFormat format{String(text)};
    (push(format, values), ...);
    return format.toString();
}

// The lines of one block, each passing the manager's own level test.
class Block {
public:
    explicit Block(const String& component) : m_log(getGlobalInstance<ILogManager>()), m_component(component) {}

    // The title between two runs of dashes as long as the title.
    void header(const char* title) {
        // "Display info" has 12 characters and so gets 12 dashes above and below.
        String separator = String::fromLatin1(std::string(std::char_traits<char>::length(title), '-').c_str());
        info(separator);
        info(String(title));
        info(separator);
    }
    void info(const String& text) { m_log->logInfo(m_component, text); }
    void warning(const String& text) { m_log->logWarning(m_component, text); }

private:
    P<ILogManager> m_log;
    String m_component;
};

// Whole units of 0x100000 (1048576) bytes, the remainder dropped: 8589934592 bytes give 8192. The
// result fits an int as long as the byte count is below 2 to the power of 51.
int megabytes(uint64_t bytes) {
    return static_cast<int>(static_cast<int64_t>(bytes) / 0x100000);
}

// A resource without a file version and a null version object both give a default String, so
// writeModuleInfo can put the result between quotes without a test of its own.
String versionText(IFileInformation& info) {
    if (!info.hasFileVersion())
        return String();
    P<CVersion> version = info.getFileVersion();
    return version ? version->toString() : String();
}

} // namespace

void writeMainExecutableInfo(const String& component) {
    Block block(component);
    block.header("Main executable info");
    P<ISystem> system = getGlobalInstance<ISystem>();
    P<IURI> file = system->getMainExecutableFile();
    P<IFileInformation> info = system->getFileInformation(file.get());
    block.info(formatted("executable.name            = '%s'", file->toString()));
    String productName = info->getProductName();
    if (productName->isEmpty())
        block.warning(String("executable.product.name    = MISSING!"));
    else
        block.info(formatted("executable.product.name    = '%s'", productName));
    String productVersion = info->getProductVersion();
    if (productVersion->isEmpty())
        block.warning(String("executable.product.version = MISSING!"));
    else
        block.info(formatted("executable.product.version = '%s'", productVersion));
    block.info(formatted("executable.working-folder  = '%s'", system->getCurrentFolder()->toString()));
    // versionText would turn a missing version into empty quotes; testing first lets it be logged
    // as a warning, like the two product texts above.
    if (!info->hasFileVersion())
        block.warning(String("executable.version         = MISSING!"));
    else
        block.info(formatted("executable.version         = '%s'", versionText(*info)));
}

void writeDisplayInfo(const String& component) {
    Block block(component);
    block.header("Display info");
    P<IArray> displays = getGlobalInstance<ISystem>()->getDisplayInformation();
    int count = displays->getCount();
    for (int n = 0; n < count; ++n) {
        // An element that is no IDisplayInformation raises CCastError here, so the test below is
        // for null elements. A skipped element still uses up its number: with a null at index 1,
        // the lines go from display.0 to display.2.
        IDisplayInformation* display = checkedCast<IDisplayInformation>(displays->get(n));
        if (!display)
            continue;
        P<IDisplaySetting> setting = display->getCurrentSetting();
        DisplaySize size = setting->getSize();
        DisplayPosition position = setting->getPosition();
        block.info(formatted("display.%d.name          = '%s'", n, display->getName()));
        block.info(formatted("display.%d.dimension     = '%dx%d'", n, size.width, size.height));
        block.info(formatted("display.%d.position      = '%dx%d'", n, position.x, position.y));
        block.info(formatted("display.%d.bit-per-pixel = '%d bpp'", n, setting->getBitsPerPixel()));
        block.info(formatted("display.%d.dots-per-inch = '%d dpi'", n, setting->getLogPixels()));
    }
}

void writeSystemInfo(const String& component) {
    Block block(component);
    block.header("System info");
    COSVersionInfo os = getGlobalInstance<ISystem>()->GetOSDescription();
    block.info(formatted("os.description = '%s'", os.getDescription()));
    // Zeroed before the call, so a field that the source leaves untouched is logged as 0 MB
    // instead of a random figure.
    MemoryInfo memory = {};
    diagnosticInfoSources().readMemoryInfo(memory);
    block.info(formatted("memory.physical.available = '%d MB'", megabytes(memory.availablePhysical)));
    block.info(formatted("memory.physical.total     = '%d MB'", megabytes(memory.totalPhysical)));
    block.info(formatted("memory.virtual.available  = '%d MB'", megabytes(memory.availableVirtual)));
    block.info(formatted("memory.virtual.total      = '%d MB'", megabytes(memory.totalVirtual)));
}

void writeProcessorInfo(const String& component) {
    Block block(component);
    block.header("Processor info");
    P<IProcessorInformation> processor = getGlobalInstance<ISystem>()->getProcessorInformation();
    block.info(formatted("cpu.brand-string       = '%s'", processor->getBrandString()));
    block.info(formatted("cpu.string             = '%s'", processor->getVendorString()));
    block.info(formatted("cpu.stepping-id        = '%d'", processor->getSteppingId()));
    block.info(formatted("cpu.family             = '%d'", processor->getFamily()));
    block.info(formatted("cpu.model              = '%d'", processor->getModel()));
    block.info(formatted("cpu.logical-processors = '%d'", processor->getLogicalProcessorCount()));
}

void writeProcessList(const String& component) {
    Block block(component);
    block.header("Process list");
    P<IArray> roots = diagnosticInfoSources().readTopLevelProcesses();
    // A second snapshot, the pool that the whole walk takes children from.
    P<IArray> rest = diagnosticInfoSources().readProcesses();
    int count = roots->getCount();
    for (int i = 0; i < count; ++i) {
        // Unlike checkedCast, cast answers null for an element of another kind, so such a root is
        // passed over and the walk continues with the next.
        if (IProcessInformation* root = cast<IProcessInformation>(roots->get(i)))
            writeProcessTree(component, root, String(), rest.get());
    }
}

void writeProcessTree(const String& component, IProcessInformation* process, const String& indentation,
                      IArray* rest) {
    if (!process)
        return;
    // Process 420 two levels below a root is logged as 00000420, one separating space, four spaces
    // of indentation and its name.
    Block(component).info(formatted("%08d %s%s", process->getProcessId(), indentation, process->getName()));
    // All direct children leave rest before the first of them is descended into. Each level below
    // a root has therefore used up an element of rest, which bounds the recursion: even parent ids
    // that form a loop, 8 under 12 and 12 under 8, run out of candidates.
    P<IArray> children = collectChildProcesses(rest, process);
    String childIndentation = indentation + "  ";
    int count = children->getCount();
    for (int i = 0; i < count; ++i)
        writeProcessTree(component, cast<IProcessInformation>(children->get(i)), childIndentation, rest);
}

P<IArray> collectChildProcesses(IArray* rest, IProcessInformation* parent) {
    P<IArray> children = createArray();
    int id = parent->getProcessId();
    int count = rest->getCount();
    for (int i = 0; i < count; ++i) {
        IProcessInformation* candidate = cast<IProcessInformation>(rest->get(i));
        // The second id test keeps out a process that names itself as its parent; it would
        // otherwise be listed as its own child.
        if (candidate && candidate->getParentProcessId() == id && candidate->getProcessId() != id)
            children->add(rest->get(i));
    }
    // Removal waits until the search is over, because taking an element out during it would shift
    // the later ones down and make the loop skip the next. With matches at indices 2 and 5, the
    // second moves to 4 once the first is gone, which does no harm since remove goes by identity.
    // The references in children keep the processes alive after rest has released them.
    int found = children->getCount();
    for (int i = 0; i < found; ++i)
        rest->remove(children->get(i));
    return children;
}

void writeModuleInfo(const String& component, const IURI* module) {
    // An empty reference resolved beside the executable would name the
    // executable itself.
    if (!module || module->isEmpty())
        throw CInvalidArgError(String("module"), String("kivo::writeModuleInfo"));
    P<ISystem> system = getGlobalInstance<ISystem>();
    // The clone is what gets resolved below, so the caller's URI keeps its relative form.
    P<IURI> uri = module->clone();
    if (uri->isRelative())
        uri->makeAbsolute(system->getMainExecutableFile().get());
    Block block(component);
    // Tested before the title is logged, so a missing file leaves the warning alone in the log,
    // without an empty block around it.
    if (!system->FileExists(uri.get())) {
        block.warning(String("_addModuleInfo: File Not Found \"") + toNativePath(uri.get(), false) + "\"");
        return;
    }
    block.header("Module info");
    P<IFileInformation> info = system->getFileInformation(uri.get());
    block.info(formatted("module.product.name    = '%s'", info->getProductName()));
    block.info(formatted("module.product.version = '%s'", info->getProductVersion()));
    block.info(formatted("module.name            = '%s'", uri->toString()));
    block.info(formatted("module.working-folder  = '%s'", system->getCurrentFolder()->toString()));
    // A resource without a fixed block gives empty quotes, as the product texts do.
    block.info(formatted("module.version         = '%s'", versionText(*info)));
}

} // namespace kivo
