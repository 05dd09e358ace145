// One open MCI device (the game's music, a wave file through "waveaudio").
#pragma once

#include <windows.h>
#include <mmsystem.h>

class ktCMCI {
public:
    // Opens elementName on a device of deviceType ("waveaudio", "sequencer",
    // ...). Failure throws a ktCMCIError (code 0, caption the element name).
    ktCMCI(const char* deviceType, const char* elementName);
    ~ktCMCI();
    ktCMCI(const ktCMCI&) = delete;
    ktCMCI& operator=(const ktCMCI&) = delete;

    // Every operation answers the MCI error code, 0 for success. With a
    // notify window the call returns at once and the window receives
    // MM_MCINOTIFY when the command ends; without one it waits for the end.
    MCIERROR close();
    MCIERROR play(HWND notifyWindow);
    MCIERROR setTimeFormat(DWORD format, HWND notifyWindow);
    // A command without parameters of its own (MCI_STOP, MCI_PAUSE, MCI_SEEK
    // with MCI_SEEK_TO_START is sent through send()).
    MCIERROR command(UINT message, HWND notifyWindow);
    MCIERROR send(UINT message, DWORD_PTR flags, DWORD_PTR parameters);

    // The device's MCI_STATUS_MODE (MCI_MODE_PLAY, MCI_MODE_STOP ...), or 0
    // when the device cannot answer.
    DWORD mode();

    MCIDEVICEID deviceId() const { return deviceId_; }

private:
    MCIDEVICEID deviceId_ = 0;
};
