// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt/font_config.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <string_view>

namespace ui::qt {

namespace {

// These names must match the preferred families for Sans in the configuration below: a face listed
// only there would be turned down by givesGameFace.
constexpr std::array<std::string_view, 3> kFaces = {"DejaVu Sans", "Liberation Sans", "Noto Sans"};

// The folders and caches are the system's own (those of Debian's fonts.conf); the faces are the
// game's choice for every sans-serif name the windows use.
constexpr char kConfiguration[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <dir prefix="xdg">fonts</dir>
  <dir>~/.fonts</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <cachedir>~/.fontconfig</cachedir>
  <alias binding="same">
    <family>Sans</family>
    <prefer><family>DejaVu Sans</family><family>Liberation Sans</family><family>Noto Sans</family></prefer>
  </alias>
  <alias binding="same">
    <family>sans-serif</family>
    <prefer><family>DejaVu Sans</family><family>Liberation Sans</family><family>Noto Sans</family></prefer>
  </alias>
  <alias binding="same">
    <family>Monospace</family>
    <prefer><family>DejaVu Sans Mono</family><family>Liberation Mono</family><family>Noto Sans Mono</family></prefer>
  </alias>
  <alias binding="same">
    <family>monospace</family>
    <prefer><family>DejaVu Sans Mono</family><family>Liberation Mono</family><family>Noto Sans Mono</family></prefer>
  </alias>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcddefault</const></edit>
  </match>
</fontconfig>
)";

// Whether "Sans" comes out as one of the game's faces under that configuration.
bool givesGameFace(FcConfig* config) {
    // The request goes through the same steps as an ordinary font look-up: the configuration's
    // aliases first, then the defaults, both of which FcFontMatch expects to be done already.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Sans"));
    if (!pattern) return false;
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* family = nullptr;
    bool ours = false;
    // The matcher returns the nearest font it has, even when no preferred face is installed, so a
    // match alone proves nothing and its family name has to be compared. The name belongs to match
    // and must be read before match is destroyed.
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family) {
        const std::string_view got(reinterpret_cast<const char*>(family));
        for (std::string_view face : kFaces) ours = ours || got == face;
    }
    FcPatternDestroy(match);
    return ours;
}

}  // namespace

// The configuration is built and tried out apart from the one in use. Only the last step of the
// chain changes the process, so a failure before it leaves the current configuration alone.
bool useGameFontConfiguration() {
    FcConfig* config = FcConfigCreate();
    if (!config) return false;
    // The order matters: parsing gives the font folders, building scans them for fonts, and only
    // then can the trial match find a face.
    bool ok = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kConfiguration), FcTrue) &&
              FcConfigBuildFonts(config) && givesGameFace(config) && FcConfigSetCurrent(config);
    // The configuration in use holds its own reference.
    FcConfigDestroy(config);
    return ok;
}

}  // namespace ui::qt
