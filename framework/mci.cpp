/*
 * Opens one multimedia device in the constructor and sends every later command through send() with
 * the id obtained there. An id of 0 marks the device as closed, and send() then refuses instead of
 * reaching the system.
 */
#include "framework/mci.h"

#include "framework/error.h"

namespace {

DWORD_PTR waitOrNotify(HWND notifyWindow)
{
    return notifyWindow ? MCI_NOTIFY : MCI_WAIT;
}

}  // namespace

ktCMCI::ktCMCI(const char* deviceType, const char* elementName)
{
    MCI_OPEN_PARMSA open{};
    open.lpstrDeviceType = deviceType;
    open.lpstrElementName = elementName;
    // Sent to id 0 because the open command itself hands out the id.
    MCIERROR result = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT,
                                      reinterpret_cast<DWORD_PTR>(&open));
    if (result != 0) {
        deviceId_ = 0;
        throw new ktCMCIError(ktCMCIError::Open, elementName);
    }
    deviceId_ = open.wDeviceID;
}

ktCMCI::~ktCMCI()
{
    close();
}

MCIERROR ktCMCI::close()
{
    if (deviceId_ == 0) return 0;
    MCI_GENERIC_PARMS parameters{};
    MCIERROR result = send(MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parameters));
    // Cleared after sending, as send() needs the id, and even when closing fails, so a second
    // close() or the destructor answers 0 and sends nothing.
    deviceId_ = 0;
    return result;
}

MCIERROR ktCMCI::play(HWND notifyWindow)
{
    MCI_PLAY_PARMS parameters{};
    // MCI reads this only together with MCI_NOTIFY; with a null window the command runs under
    // MCI_WAIT and the field is ignored.
    parameters.dwCallback = reinterpret_cast<DWORD_PTR>(notifyWindow);
    return send(MCI_PLAY, waitOrNotify(notifyWindow), reinterpret_cast<DWORD_PTR>(&parameters));
}

MCIERROR ktCMCI::setTimeFormat(DWORD format, HWND notifyWindow)
{
    MCI_SET_PARMS parameters{};
    parameters.dwCallback = reinterpret_cast<DWORD_PTR>(notifyWindow);
    parameters.dwTimeFormat = format;
    return send(MCI_SET, MCI_SET_TIME_FORMAT | waitOrNotify(notifyWindow),
                reinterpret_cast<DWORD_PTR>(&parameters));
}

MCIERROR ktCMCI::command(UINT message, HWND notifyWindow)
{
    MCI_GENERIC_PARMS parameters{};
    parameters.dwCallback = reinterpret_cast<DWORD_PTR>(notifyWindow);
    return send(message, waitOrNotify(notifyWindow), reinterpret_cast<DWORD_PTR>(&parameters));
}

MCIERROR ktCMCI::send(UINT message, DWORD_PTR flags, DWORD_PTR parameters)
{
    if (deviceId_ == 0) return MCIERR_INVALID_DEVICE_ID;
    return mciSendCommandA(deviceId_, message, flags, parameters);
}

DWORD ktCMCI::mode()
{
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_STATUS_MODE;
    // The MCI_MODE_ constants are non-zero, so 0 cannot be mistaken for a mode.
    if (send(MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&status)) != 0) return 0;
    return static_cast<DWORD>(status.dwReturn);
}
