// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/LaunchpadProtocol.h"
#include "device/Orientation.h"
#include "engines/ButterflyEngine.h"
#include "engines/MeterEngine.h"
#include "engines/MeterLayout.h"

namespace glow
{

// How the audio meter picture is drawn.
struct AudioPictureOptions
{
    MeterStyle style = MeterStyle::left;
    Orientation orientation = Orientation::bottomToTop;
    int numChannels = 2; // the channels delivered; the style shows up to two of them, Strips up to eight
    bool mono = false;   // butterfly only: the left channel on both sides
};

// The picture of the audio meter mode: in the butterfly style the butterfly engine's picture,
// otherwise each of the first numChannels channels' readout (ChannelReadout, in that style) in
// that channel's columns of the style (meterColumns), with every other pad dark (the columns of
// channels not delivered too); placed for the given orientation. The processor builds it upright,
// publishes that for the editor's preview and turns it for the pads.
//
// Any thread: it reads only the engines' published values, and never allocates or locks.
Grid8x8 buildAudioPicture (const MeterEngine& meter, const ButterflyEngine& butterfly, const AudioPictureOptions& options) noexcept;

} // namespace glow
