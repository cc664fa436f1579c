/*
 * Decodes a PNG in two steps: the constructor opens the stream and keeps the first frame with its
 * size, and CopyPixels later delivers that frame's pixels. The members are set only once every
 * opening step has succeeded, so a held frame doubles as the sign of success, and CopyPixels
 * refuses without one.
 */
#include "config/png_frame_win.h"

PngFrame::PngFrame(IStream* stream) {
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(CoCreateInstance(CLSID_WICPngDecoder, nullptr, CLSCTX_INPROC_SERVER, IID_IWICBitmapDecoder,
                                decoder.PutVoid())) ||
        FAILED(decoder->Initialize(stream, WICDecodeMetadataCacheOnDemand)))
        return;
    ComPtr<IWICBitmapFrameDecode> frame;
    UINT width = 0, height = 0;
    if (FAILED(decoder->GetFrame(0, frame.Put())) || FAILED(frame->GetSize(&width, &height)) || width == 0 ||
        height == 0)
        return;
    frame_ = std::move(frame);
    width_ = width;
    height_ = height;
}

bool PngFrame::CopyPixels(const WICPixelFormatGUID& format, UINT stride, BYTE* pixels) const {
    if (!frame_) return false;
    // A picture already in that form (a PNG with an alpha channel asked for
    // straight) needs no converter, whose making is most of a small
    // picture's time.
    WICPixelFormatGUID own{};
    // A failed format query is not an error here; it falls through to the converter. `pixels` must
    // hold stride * height_ bytes: 400 * 50 = 20000 for a 100 by 50 picture without row padding.
    if (SUCCEEDED(frame_->GetPixelFormat(&own)) && IsEqualGUID(own, format))
        return SUCCEEDED(frame_->CopyPixels(nullptr, stride, stride * height_, pixels));
    ComPtr<IWICFormatConverter> converter;
    return SUCCEEDED(CoCreateInstance(CLSID_WICDefaultFormatConverter, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IWICFormatConverter, converter.PutVoid())) &&
           SUCCEEDED(converter->Initialize(frame_.Get(), format, WICBitmapDitherTypeNone, nullptr, 0.0,
                                           WICBitmapPaletteTypeCustom)) &&
           SUCCEEDED(converter->CopyPixels(nullptr, stride, stride * height_, pixels));
}
