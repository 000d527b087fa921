/*
 * Derives the codec's scaled codebooks, weights and window from the constant tables, and hands out
 * one shared read-only set through Prepared().
 */
#include "SpeechTables.h"

#include <cmath>

#include "SpeechDsp.h"
#include "SpeechQuantisers.h"

namespace speech {

namespace {

PreparedTables MakePrepared() {
    PreparedTables t;
    // The factor is 1/4000, so 2000 Hz becomes 0.5.
    for (int e = 0; e < kLsfCodebookSize; ++e)
        for (int i = 0; i < kLpcOrder; ++i) t.lsfCodebook[e][i] = kLsfCodebookHz[e][i] * 0.00025f;
    // The weights must exist before their inverses and the weighted codebook are computed from
    // them.
    FourierWeights(60.0f, t.fourierWeights);
    for (int j = 0; j < kHarmonics; ++j) t.fourierWeightsInverse[j] = 1.0f / t.fourierWeights[j];
    for (int e = 0; e < kFourierCodebookSize; ++e)
        for (int j = 0; j < kHarmonics; ++j)
            t.fourierCodebook[e][j] = kFourierCodebook[e][j] * t.fourierWeights[j];
    // Centred on 89.5, so samples 0 and 179 get equal weight.
    for (int i = 0; i < kLpcWindowLength; ++i)
        t.hamming[i] = 0.54f + 0.46f * std::cos(2.0f * kPi * (static_cast<float>(i) - 89.5f) /
                                                static_cast<float>(kLpcWindowLength));
    return t;
}

}  // namespace

const PreparedTables& Prepared() {
    // Initialised once, also when several codecs start at the same time.
    static const PreparedTables tables = MakePrepared();
    return tables;
}

}  // namespace speech
