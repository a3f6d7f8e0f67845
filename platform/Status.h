#pragma once
// COM-style status codes returned by the lower layers (sample loading, WAVE
// reading and writing, sound buffer refills). The numeric values are the
// usual ones, so a status can be logged and compared like anywhere else.

#include <cstdint>

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);

inline constexpr bool SUCCEEDED(HRESULT status) { return status >= 0; }
inline constexpr bool FAILED(HRESULT status) { return status < 0; }
