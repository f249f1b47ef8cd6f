// A display device with the modes it listed when the object was made, read
// with EnumDisplaySettingsW. A device that no longer answers gives no modes
// and an all-zero current mode; nothing is raised.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IArray.h"
#include "kivo/IDisplayInformation.h"
#include "kivo/IDisplaySetting.h"
#include "kivo/String.h"

#include <windows.h>

namespace kivo {
namespace win32 {

class CDisplayInformation : public CObject, public virtual IDisplayInformation {
public:
    explicit CDisplayInformation(DISPLAY_DEVICEW device);

    String getName() override;
    DisplayRect getRect() override;
    P<IDisplaySetting> getCurrentSetting() override;
    P<IArray> getSettings() override;

private:
    String m_name;
    P<IDisplaySetting> m_currentSetting;
    P<IArray> m_settings;
};

} // namespace win32
} // namespace kivo
