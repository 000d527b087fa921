// Class identifiers, media subtype and private interfaces of the speech encoder and
// decoder filters (module ZPVAudio.dll). Both filters answer all four interfaces.
#pragma once

#include <windows.h>
#include <unknwn.h>

// "ZPV Audio Encoder": 16-bit mono PCM at 8000 Hz to the 2400 bit/s speech bitstream.
// {C716EC46-8A75-4AD5-A415-F1224136549F}
inline const CLSID CLSID_ZPVAudioEncoder = {0xc716ec46, 0x8a75, 0x4ad5,
                                            {0xa4, 0x15, 0xf1, 0x22, 0x41, 0x36, 0x54, 0x9f}};
// "ZPV Audio Decoder": the speech bitstream back to PCM.
// {711DAF4F-4C23-40C9-AFA7-C20566E7BBE0}
inline const CLSID CLSID_ZPVAudioDecoder = {0x711daf4f, 0x4c23, 0x40c9,
                                            {0xaf, 0xa7, 0xc2, 0x05, 0x66, 0xe7, 0xbb, 0xe0}};
// Audio subtype of the speech bitstream (wave format tag 0x4004).
// {00004004-0000-0010-8000-00AA00389B71}
inline const GUID MEDIASUBTYPE_ZPVSpeech = {0x00004004, 0x0000, 0x0010,
                                            {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
inline constexpr WORD WAVE_FORMAT_ZPV_SPEECH = 0x4004;

// {5F1B88C2-16E1-4071-BEBB-007DA142FF68}
inline const IID IID_ISpeechLevel = {0x5f1b88c2, 0x16e1, 0x4071,
                                     {0xbe, 0xbb, 0x00, 0x7d, 0xa1, 0x42, 0xff, 0x68}};
// {117FE0C7-31DC-470B-BA26-D980D59D61E9}
inline const IID IID_ISpeechFraming = {0x117fe0c7, 0x31dc, 0x470b,
                                       {0xba, 0x26, 0xd9, 0x80, 0xd5, 0x9d, 0x61, 0xe9}};
// {35328D48-F0E2-4CF4-B55F-C86D63D19D7E}
inline const IID IID_ISpeechNoiseSuppression = {0x35328d48, 0xf0e2, 0x4cf4,
                                                {0xb5, 0x5f, 0xc8, 0x6d, 0x63, 0xd1, 0x9d, 0x7e}};
// {D5A7CC7F-922E-4F0F-A864-1CDA69FF67C9}
inline const IID IID_ILevelHintWindow = {0xd5a7cc7f, 0x922e, 0x4f0f,
                                         {0xa8, 0x64, 0x1c, 0xda, 0x69, 0xff, 0x67, 0xc9}};

// Level readout. The operations need a streaming filter (E_UNEXPECTED otherwise); the
// silence level is the encoder's only (E_NOTIMPL on the decoder) and has no effect.
struct ISpeechLevel : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetSilenceLevel(float level) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSilenceLevel(float* level) = 0;
    // Mean frame level (dB) of the last sample coded.
    virtual HRESULT STDMETHODCALLTYPE GetLevel(float* level) = 0;
};

struct ISpeechFraming : ISpeechLevel {
    // 160 samples.
    virtual HRESULT STDMETHODCALLTYPE GetFrameSize(int* samples) = 0;
    // 0: continuous stream; n > 0: every sample is a packet of n frames. Negative:
    // E_UNEXPECTED.
    virtual HRESULT STDMETHODCALLTYPE SetFramesPerPacket(int frames) = 0;
};

struct ISpeechNoiseSuppression : ISpeechFraming {
    // Level 0..3 of the encoder's silence detector (E_INVALIDARG otherwise); S_FALSE
    // while stopped, when it is kept for the next streaming start.
    virtual HRESULT STDMETHODCALLTYPE SetNoiseSuppression(int level) = 0;
};

// In packet mode the encoder posts (message, 0, -4 or +4) to the window when a packet's
// peak speech level is more than 4 dB above or below 58 dB.
struct ILevelHintWindow : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetLevelWindow(HWND window, UINT message) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearLevelWindow() = 0;
};
