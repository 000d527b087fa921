// Draws the options window's icons for its resource script:
//   OptionsArt <output folder>
// Each icon is a 16 x 16 picture given as rows of palette letters ('.' is
// clear), written as an icon file with that image and a 32 x 32 one of
// doubled pixels, 32 bits per pixel with alpha and an AND mask.
#include <cstdint>
#include <cstdio>
#include <string>

#include "ArtFiles.h"

namespace {

// Turns letter pictures into icon files, one for each entry of kPictures, in the folder given on
// the command line. main checks a picture's rows and passes it to WriteIcon, which has Draw paint
// it at two sizes; Draw asks Lookup for the colour of each cell. Nothing is read from disk, so a
// changed icon means a changed table here. The run stops at the first bad row or failed write, and
// icons written before that stay.
struct Colour {
  char key;
  std::uint8_t r, g, b;
};

// Keys must be unique, because Lookup takes the first match. '.' must stay out of this table,
// since having no entry is what leaves a cell clear.
constexpr Colour kPalette[] = {
    {'k', 40, 40, 48},    {'w', 255, 255, 255}, {'g', 128, 128, 136}, {'l', 200, 200, 208},
    {'b', 40, 96, 200},   {'c', 96, 176, 232},  {'r', 208, 48, 40},   {'o', 240, 144, 32},
    {'y', 248, 208, 64},  {'n', 48, 160, 72},   {'m', 152, 72, 176},  {'t', 160, 112, 64},
};

// One icon: its file name, appended to the output folder, and its 16 rows from top to bottom. The
// rows are plain pointers, so the compiler checks neither their length nor their letters.
struct Picture {
  const char* file;
  const char* rows[16];
};

// clang-format off
constexpr Picture kPictures[] = {
    {"opt_options.ico", {
        "................", ".....kkkkkk.....", "....kllllllk....", "...klgggggglk...",
        "..klg......glk..", "..klg.kkkk.glk..", "..klg.kbbk.glk..", "..klg.kbbk.glk..",
        "..klg.kkkk.glk..", "..klg......glk..", "...klgggggglk...", "....kllllllk....",
        ".....kkkkkk.....", "......kbbk......", "......kbbk......", "......kkkk......"}},
    {"opt_relay.ico", {
        "................", "......kkkk......", ".....kcccck.....", "....kcbbbbck....",
        "...kcbbbbbbck...", "...kcbbwwbbck...", "...kcbbwwbbck...", "...kcbbbbbbck...",
        "....kcbbbbck....", ".....kcbbck.....", "......kcck......", "..nnn..kk..nnn..",
        ".nnnnn.kk.nnnnn.", "..nnn..kk..nnn..", "......kkkk......", "................"}},
    {"opt_addressbook.ico", {
        "................", "..kkkkkkkkkkk...", "..kbbbbbbbbbbk..", "..kbwwwwwwwwbk..",
        "..kbwkkkkkkwbk..", "..kbwwwwwwwwbk..", "..kbwkkkkkwwbk..", "..kbwwwwwwwwbk..",
        "..kbwkkkkkkwbk..", "..kbwwwwwwwwbk..", "..kbwkkkkwwwbk..", "..kbwwwwwwwwbk..",
        "..kbbbbbbbbbbk..", "..kkkkkkkkkkkk..", "................", "................"}},
    {"opt_status.ico", {
        "................", "......kkkk......", ".....knnnnk.....", "....knnnnnnk....",
        "....knnnnnnk....", "....knnnnnnk....", ".....knnnnk.....", "......kkkk......",
        "....kkkkkkkk....", "...knnnnnnnnk...", "..knnnnnnnnnnk..", "..knnnnnnnnnnk..",
        "..knnnnnnnnnnk..", "..kkkkkkkkkkkk..", "................", "................"}},
    {"opt_notify.ico", {
        "................", ".......kk.......", "......kyyk......", ".....kyyyyk.....",
        "....kyyyyyyk....", "....kyyyyyyk....", "....kyyyyyyk....", "....kyyyyyyk....",
        "...kyyyyyyyyk...", "...kyyyyyyyyk...", "..kyyyyyyyyyyk..", "..kkkkkkkkkkkk..",
        "......kttk......", ".......kk.......", "................", "................"}},
    {"opt_sounds.ico", {
        "................", "........k.......", ".......kk...c...", "......kgk....c..",
        ".....kggk..c..c.", "kkkkkgggk...c.c.", "kllllgggk.c..c.c", "kllllgggk.c..c.c",
        "kllllgggk.c..c.c", "kllllgggk.c..c.c", "kkkkkgggk...c.c.", ".....kggk..c..c.",
        "......kgk....c..", ".......kk...c...", "........k.......", "................"}},
    {"opt_tuning.ico", {
        "................", "..k....k....k...", "..k....k....k...", "..k....k...kkk..",
        "..k....k...krk..", "..k...kkk..kkk..", "..k...krk...k...", "..k...kkk...k...",
        ".kkk...k....k...", ".krk...k....k...", ".kkk...k....k...", "..k....k....k...",
        "..k....k....k...", "..k....k....k...", "................", "................"}},
    {"opt_conference.ico", {
        "................", "................", ".kkkkkkkkkk.....", ".kggggggggk.....",
        ".kglllllggk..kk.", ".kglbbblgggkkgk.", ".kglbbblgggggk..", ".kglbbblgggggk..",
        ".kglllllggkkgk..", ".kggggggggk..kk.", ".kkkkkkkkkk.....", "....kk..kk......",
        "...kk....kk.....", "..kk......kk....", "................", "................"}},
    {"opt_filetransfer.ico", {
        "................", "................", ".kkkkk..........", ".kyyyyk.........",
        ".kyyyyykkkkkkk..", ".kyyyyyyyyyyyk..", ".kyyyyyyyyyyyk..", ".kyyyyyynyyyyk..",
        ".kyyyyyynnyyyk..", ".kynnnnnnnnyyk..", ".kyyyyyynnyyyk..", ".kyyyyyynyyyyk..",
        ".kyyyyyyyyyyyk..", ".kkkkkkkkkkkkk..", "................", "................"}},
    {"opt_ignore.ico", {
        "................", ".....kkkkkk.....", "...kkrrrrrrkk...", "..krrrrrrrrrrk..",
        "..krrrrrrrrrrk..", ".krrrrrrrrrrrrk.", ".krrrrrrrrrrrrk.", ".krwwwwwwwwwwrk.",
        ".krwwwwwwwwwwrk.", ".krrrrrrrrrrrrk.", ".krrrrrrrrrrrrk.", "..krrrrrrrrrrk..",
        "..krrrrrrrrrrk..", "...kkrrrrrrkk...", ".....kkkkkk.....", "................"}},
    {"opt_sound_marker.ico", {
        "................", "......kkkkkkk...", "......kmmmmmk...", "......kkkkkkk...",
        "......k.....k...", "......k.....k...", "......k.....k...", "......k.....k...",
        "......k.....k...", "......k...kkk...", "...kkkk..kmmk...", "..kmmmk..kmmk...",
        "..kmmmk...kk....", "...kkk..........", "................", "................"}},
    {"opt_play.ico", {
        "................", "................", "....kk..........", "....knk.........",
        "....knnk........", "....knnnk.......", "....knnnnk......", "....knnnnnk.....",
        "....knnnnk......", "....knnnk.......", "....knnk........", "....knk.........",
        "....kk..........", "................", "................", "................"}},
};
// clang-format on

const Colour* Lookup(char key) {
  // A linear search is enough for a dozen colours and small pictures.
  for (const Colour& colour : kPalette)
    if (colour.key == key) return &colour;
  // Draw skips the cell on null. A mistyped letter therefore gives a clear pixel and no error.
  return nullptr;
}

// The picture at `scale` pixels per picture cell.
art::Image Draw(const Picture& picture, int scale) {
  // The side is 16 at scale 1 and 32 at scale 2.
  art::Image image(16 * scale, 16 * scale);
  // Integer division maps pixels back to cells: at scale 2, pixels 6 and 7 both read cell 3, which
  // doubles every cell in both directions. The indexes stay within 0 to 15, so each row needs 16
  // letters.
  for (int y = 0; y < image.h; ++y)
    for (int x = 0; x < image.w; ++x)
      if (const Colour* colour = Lookup(picture.rows[y / scale][x / scale]))
        image.Set(x, y, art::Opaque(colour->r, colour->g, colour->b));
  return image;
}

bool WriteIcon(const std::string& path, const Picture& picture) {
  // Both sizes come from the same rows, so they cannot drift apart.
  return art::WriteFile(path, art::Ico({Draw(picture, 1), Draw(picture, 2)}));
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0] counts too, so 2 means exactly one argument.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    // Wrong usage gives 2 and a failed run 1, so a build script can tell them apart.
    return 2;
  }
  for (const Picture& picture : kPictures) {
    // Checked before WriteIcon, because Draw indexes the rows without looking at their length.
    // Give all 16 rows of a new picture: a row left out would be a null pointer, which std::string
    // must not be given.
    for (const char* row : picture.rows) {
      if (std::string(row).size() != 16) {
        std::fprintf(stderr, "%s: a row is not 16 cells\n", picture.file);
        return 1;
      }
    }
    // The folder and the name are simply joined with a slash, and nothing here creates the folder.
    if (!WriteIcon(std::string(argv[1]) + "/" + picture.file, picture)) {
      std::fprintf(stderr, "cannot write %s\n", picture.file);
      return 1;
    }
  }
  // Reached only when every icon was written.
  return 0;
}
