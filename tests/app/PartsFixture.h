// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The scheduler's parts on emulated devices, without a window: a Launchpad link, a DAW surface on a
// manual clock with the DAW port that feeds it, and a processor, wired as the window wires them. No timer runs; a test calls the
// part it is about directly.

#include "daw/DawPort.h"
#include "daw/DawSurface.h"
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
        dawSurface.reset();
        link.reset();
        EmulatedDevicesFixture::TearDown();
    }

    // The link, the DAW surface and its port, the Launchpad chosen or none; true when the link started a
    // takeover of it, whose deferred body is still to come.
    bool openDevices (bool withLaunchpad)
    {
        if (withLaunchpad)
            ports.chooseLaunchpad (VirtualMidiPorts::launchpadId);

        link = std::make_unique<LaunchpadLink> (ports);
        dawSurface = std::make_unique<DawSurface>();
        dawSurface->setClock (manualClock());
        dawPort = std::make_unique<DawPort> (ports, *dawSurface);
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
    std::unique_ptr<DawSurface> dawSurface; // outlives the port, which feeds it
    std::unique_ptr<DawPort> dawPort;
};
} // namespace glow::test
