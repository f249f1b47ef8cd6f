// The objects of a phone as the imaging tests script them:
//
//   s1 "Phone" storage, 123456 bytes free
//     o1 "DCIM" folder
//       o2 file IMG_0001, original name IMG_0001.JPG, format EXIF
//       o3 file IMG_0002, format EXIF, no original name
//       o4 "Empty" folder
//     o5 file report.txt, original name other.doc
//   s2 "Card" storage that reports no free space
//     o6 "Music" folder
//       o7 file song.mp3
#pragma once

#include "kivo/win32/devices/CWpdSimulator.h"

#include <initializer_list>

namespace kivo {
namespace test {

inline void addPhoneTree(CWpdSimulator& wpd, const wchar_t* device) {
    wpd.addDevice(device);
    wpd.setDeviceText(device, WpdDeviceText::FriendlyName, L"Phone X");
    wpd.addFolder(device, L"s1", L"DEVICE", L"Phone");
    wpd.addFolder(device, L"s2", L"DEVICE", L"Card");
    for (const wchar_t* storage : {L"s1", L"s2"})
        wpd.setGuid(device, storage, WPD_OBJECT_CONTENT_TYPE, WPD_CONTENT_TYPE_FUNCTIONAL_OBJECT);
    wpd.setNumber(device, L"s1", WPD_STORAGE_FREE_SPACE_IN_BYTES, 123456);
    wpd.addFolder(device, L"o1", L"s1", L"DCIM");
    wpd.addFile(device, L"o2", L"o1", L"IMG_0001", "jpeg bytes");
    wpd.setText(device, L"o2", WPD_OBJECT_ORIGINAL_FILE_NAME, L"IMG_0001.JPG");
    wpd.setGuid(device, L"o2", WPD_OBJECT_FORMAT, WPD_OBJECT_FORMAT_EXIF);
    wpd.addObject(device, L"o3", L"o1");
    wpd.setText(device, L"o3", WPD_OBJECT_NAME, L"IMG_0002");
    wpd.setGuid(device, L"o3", WPD_OBJECT_FORMAT, WPD_OBJECT_FORMAT_EXIF);
    wpd.addFolder(device, L"o4", L"o1", L"Empty");
    wpd.addFile(device, L"o5", L"s1", L"report.txt", "text");
    wpd.setText(device, L"o5", WPD_OBJECT_ORIGINAL_FILE_NAME, L"other.doc");
    wpd.addFolder(device, L"o6", L"s2", L"Music");
    wpd.addFile(device, L"o7", L"o6", L"song.mp3", "mp3 bytes");
}

} // namespace test
} // namespace kivo
