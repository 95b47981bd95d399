// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The scheduler's parts on emulated devices, without a window: a Launchpad link, a DAW port on a
// manual clock and a processor, wired as the window wires them. No timer runs; a test calls the
// part it is about directly.

#include "daw/DawPort.h"
#include "launchpad/LaunchpadLink.h"
#include "tests/app/AppWindowFixture.h"

#include <memory>

namespace glow::test
{
class PartsFixture : public EmulatedDevicesFixture
{
protected:
    void TearDown() override
    {
        dawPort.reset();
        link.reset();
        EmulatedDevicesFixture::TearDown();
    }

    // The link and the DAW port, the Launchpad chosen or none; true when the link started a
    // takeover of it, whose deferred body is still to come.
    bool openDevices (bool withLaunchpad)
    {
        if (withLaunchpad)
            ports.chooseLaunchpad (VirtualMidiPorts::launchpadId);

        link = std::make_unique<LaunchpadLink> (ports);
        dawPort = std::make_unique<DawPort> (ports);
        dawPort->setClock (manualClock());
        return link->takeOverRemembered ({});
    }

    // As openDevices, with the takeover finished and its log taken, and the processor prepared.
    void startDevices (bool withLaunchpad)
    {
        if (openDevices (withLaunchpad))
            while (link->continueTakeover())
                ;

        audioProcessor.prepareToPlay (sampleRate, dueBlock);
        log.take();
    }

    void tick (int) override {}
    glow::AppProcessor& processor() override { return audioProcessor; }

    glow::AppProcessor audioProcessor;
    std::unique_ptr<LaunchpadLink> link;
    std::unique_ptr<DawPort> dawPort;
};
} // namespace glow::test
