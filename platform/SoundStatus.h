#pragma once
// Status codes of the sound layer beyond the general ones of Status.h. The
// values are those sound code has always reported, so a status shown to the
// user ("Error code: 0x88780078") means the same as anywhere else.

#include "platform/Status.h"

// No playback device could be opened (no sound server or card).
inline constexpr HRESULT SOUND_E_NO_DEVICE = static_cast<HRESULT>(0x88780078u);
// The call does not fit the buffer's state (notifications set while playing, a
// second lock while one is held).
inline constexpr HRESULT SOUND_E_INVALID_CALL = static_cast<HRESULT>(0x88780032u);
// The buffer was created without the control the call needs (volume,
// notification positions).
inline constexpr HRESULT SOUND_E_CONTROL_UNAVAILABLE = static_cast<HRESULT>(0x8878001Eu);
// The buffer's device has gone; a new device and buffer must be made.
inline constexpr HRESULT SOUND_E_BUFFER_LOST = static_cast<HRESULT>(0x88780096u);
