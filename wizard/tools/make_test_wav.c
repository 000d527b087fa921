/* Writes the wizard's test sound: a 440 Hz tone of three seconds, 16-bit
   mono PCM at 22050 Hz in a RIFF WAVE file, with short fades at both ends.
   Usage: make_test_wav <output file> */
#include <math.h>
#include <stdint.h>
#include <stdio.h>

enum { kRate = 22050, kSeconds = 3, kSamples = kRate * kSeconds, kFade = kRate / 50 };

static void put16(FILE* f, unsigned v) {
    fputc(v & 0xff, f);
    fputc((v >> 8) & 0xff, f);
}

static void put32(FILE* f, uint32_t v) {
    put16(f, v & 0xffff);
    put16(f, v >> 16);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_test_wav <output file>\n");
        return 2;
    }
    FILE* f = fopen(argv[1], "wb");
    if (!f) {
        perror(argv[1]);
        return 1;
    }
    const uint32_t dataBytes = kSamples * 2;
    fwrite("RIFF", 1, 4, f);
    put32(f, 36 + dataBytes);
    fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 1);          /* PCM */
    put16(f, 1);          /* mono */
    put32(f, kRate);
    put32(f, kRate * 2);  /* bytes per second */
    put16(f, 2);          /* block align */
    put16(f, 16);         /* bits per sample */
    fwrite("data", 1, 4, f);
    put32(f, dataBytes);
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < kSamples; ++i) {
        double gain = 1.0;
        if (i < kFade)
            gain = (double)i / kFade;
        else if (i >= kSamples - kFade)
            gain = (double)(kSamples - 1 - i) / kFade;
        int value = (int)lround(12000.0 * gain * sin(2.0 * pi * 440.0 * i / kRate));
        put16(f, (unsigned)(value & 0xffff));
    }
    return fclose(f) == 0 ? 0 : 1;
}
