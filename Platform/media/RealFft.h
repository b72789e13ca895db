#pragma once

#include <memory>

namespace platform {

// A real FFT of n points on packed spectra, with the scaling the voice
// effects were tuned for:
//   forward: n real samples become n/2 complex pairs, interleaved (re, im);
//            pair 0 holds the DC term as its real part and the Nyquist term
//            as its imaginary part; every value is twice the plain discrete
//            transform.
//   inverse: the same packed layout back to n real samples, unnormalised
//            (the sum over all n bins of the conjugate-symmetric spectrum),
//            so a forward and an inverse give 2n times the input.
// Both work in place on n floats.
class PackedRealFft {
public:
    virtual ~PackedRealFft() = default;
    virtual bool valid() const = 0;
    virtual int size() const = 0;
    virtual void forward(float* data) const = 0;
    virtual void inverse(float* data) const = 0;
};

// The app's packed real FFT of 2^log2n points (kissfft). One instance keeps
// a work buffer: use it from one thread at a time.
class RealFft final : public PackedRealFft {
public:
    // log2n from 1 to 16; an instance with any other value is not valid().
    explicit RealFft(int log2n);
    ~RealFft() override;
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    bool valid() const override { return impl_ != nullptr; }
    int size() const override { return size_; }

    void forward(float* data) const override;
    void inverse(float* data) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int size_ = 0;
};

}  // namespace platform
