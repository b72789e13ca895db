/*
 * Wraps kissfft's real transforms to work in place on a packed spectrum: bin 0, bin n/2, then real
 * and imaginary pairs.
 */
#include "RealFft.h"

#include <kiss_fftr.h>

#include <vector>

namespace platform {

struct RealFft::Impl {
    kiss_fftr_cfg forwardCfg = nullptr;
    kiss_fftr_cfg inverseCfg = nullptr;
    // Scratch that even the const transforms write, so one object serves one thread at a time.
    std::vector<kiss_fft_cpx> bins;  // n/2 + 1 unpacked bins
    std::vector<float> samples;

    ~Impl() {
        kiss_fftr_free(forwardCfg);
        kiss_fftr_free(inverseCfg);
    }
};

RealFft::RealFft(int log2n) {
    // At least 1 keeps n even, as kiss_fftr needs; 3 gives 8 samples and 5 bins.
    if (log2n < 1 || log2n > 16) return;
    const int n = 1 << log2n;
    auto impl = std::make_unique<Impl>();
    impl->forwardCfg = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    impl->inverseCfg = kiss_fftr_alloc(n, 1, nullptr, nullptr);
    // impl_ stays null, so both transforms leave the data unchanged.
    if (!impl->forwardCfg || !impl->inverseCfg) return;
    impl->bins.resize(static_cast<size_t>(n / 2 + 1));
    impl->samples.resize(static_cast<size_t>(n));
    impl_ = std::move(impl);
    size_ = n;
}

RealFft::~RealFft() = default;

void RealFft::forward(float* data) const {
    if (!impl_) return;
    const int half = size_ / 2;
    kiss_fftr(impl_->forwardCfg, data, impl_->bins.data());
    // Bins 0 and n/2 of real input have no imaginary part, so they share the first pair.
    data[0] = 2.0f * impl_->bins[0].r;
    data[1] = 2.0f * impl_->bins[static_cast<size_t>(half)].r;
    for (int k = 1; k < half; ++k) {
        data[2 * k] = 2.0f * impl_->bins[static_cast<size_t>(k)].r;
        data[2 * k + 1] = 2.0f * impl_->bins[static_cast<size_t>(k)].i;
    }
}

void RealFft::inverse(float* data) const {
    if (!impl_) return;
    const int half = size_ / 2;
    auto& bins = impl_->bins;
    bins[0] = {data[0], 0.0f};
    bins[static_cast<size_t>(half)] = {data[1], 0.0f};
    for (int k = 1; k < half; ++k) bins[static_cast<size_t>(k)] = {data[2 * k], data[2 * k + 1]};
    // Unscaled: forward then inverse returns 2n times the input, 16 times for n = 8.
    kiss_fftri(impl_->inverseCfg, bins.data(), impl_->samples.data());
    for (int j = 0; j < size_; ++j) data[j] = impl_->samples[static_cast<size_t>(j)];
}

}  // namespace platform
