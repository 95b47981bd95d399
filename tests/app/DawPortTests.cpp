// SPDX-License-Identifier: GPL-3.0-or-later
// The DAW port alone on the emulated devices and a manual clock: opening and its failures, the
// routing of what the DAW sends, the handshake's answers and the meters' picture.
#include "app/DawPort.h"
#include "emulation/VirtualMidiPorts.h"
#include "tests/app/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

namespace
{
using namespace glow;
using namespace glow::test;
using Bytes = std::vector<std::uint8_t>;

// Each test drives one DawPort over emulated devices. Bytes sent through fromDaw travel on the
// emulated input thread into the port, and the tests then read its meters, picture, log lines and
// answers. Time stands still at 1000 ms unless a test moves clockMs, so timestamps and timeouts
// can be checked exactly. No scheduler runs here, so a handshake answer goes out only when a test
// calls answerHandshake.
class DawPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::Logger::setCurrentLogger (&log);
        port.setClock ([this]
                       { return clockMs.load(); });
    }

    void TearDown() override
    {
        // Closing comes first because it still writes a log line. JUCE keeps only a raw pointer to
        // the logger, so that pointer must be cleared before log is destroyed.
        port.close();
        juce::Logger::setCurrentLogger (nullptr);
    }

    // Sent by the DAW and delivered before returning.
    void fromDaw (const Bytes& bytes)
    {
        ports.sendFromDaw (juce::MidiMessage (bytes.data(), (int) bytes.size()));
        // Delivery happens on another thread. Without this wait, a check that follows could run
        // before the port has seen the message.
        ports.waitUntilDelivered();
    }

    void openDawPort()
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE (port.open (VirtualMidiPorts::dawPortName));
        // Drops the lines about opening, so that a test counts only what its own messages log.
        log.take();
    }

    VirtualMidiPorts ports;
    LogCapture log;
    std::atomic<double> clockMs { 1000.0 }; // read on the port's input thread too
    // Declared last and so destroyed first, while the ports it refers to and the clock its
    // callback reads still exist.
    DawPort port { ports };
};

// A SysEx frame between F0 and F7: manufacturer 00 00 66, model 14 (Mackie Control), then command
// 00, the device query.
const Bytes deviceQuery { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x00, 0xF7 };
} // namespace

//==============================================================================
TEST_F (DawPortTest, OpensByNameAndReportsEachFailureOnce)
{
    struct Case
    {
        const char* name;
        // Brings the emulated devices into the failing state before the port is opened.
        std::function<void (VirtualMidiPorts&)> prepare;
        juce::String portName;
        const char* logged;
    };

    const Case cases[] = {
        { "a port that is not listed", [] (VirtualMidiPorts&) {}, "No Such Port", "WARNING: MCU port not found: No Such Port" },
        { "the chosen Launchpad's own device", [] (VirtualMidiPorts& p)
          { p.chooseLaunchpad (VirtualMidiPorts::otherOutputId); },
          VirtualMidiPorts::otherPortName,
          "BLOCKED: refusing to open \"Other MIDI (virtual)\" as MCU port" },
        { "an input that cannot be opened", [] (VirtualMidiPorts& p)
          { p.setInputsCanOpen (false); },
          VirtualMidiPorts::dawPortName,
          "WARNING: MCU port could not be opened: Glowstack Virtual DAW" },
        { "the own port where no port can be made", [] (VirtualMidiPorts&) {}, MidiPorts::ownPortName, "WARNING: MCU port not found: Glowstack DAW" },
    };

    for (const auto& c : cases)
    {
        // Fresh devices and a fresh port for each case, since a port remembers its last failure
        // and stays silent when it repeats.
        VirtualMidiPorts casePorts;
        DawPort casePort { casePorts };
        c.prepare (casePorts);
        log.take();

        EXPECT_FALSE (casePort.open (c.portName)) << c.name;
        EXPECT_FALSE (casePort.isOpen()) << c.name;
        const auto first = log.take();
        EXPECT_EQ (first.size(), 1) << c.name << ": " << ::testing::PrintToString (first);
        EXPECT_TRUE (hasLineContaining (first, c.logged)) << c.name;

        EXPECT_FALSE (casePort.open (c.portName)) << c.name;
        EXPECT_TRUE (log.take().isEmpty()) << c.name << ": the retry that fails alike is not logged again";
    }
}

TEST_F (DawPortTest, OpensBothDirectionsAndClosesThem)
{
    ASSERT_TRUE (port.open (VirtualMidiPorts::dawPortName));
    auto lines = log.take();
    EXPECT_TRUE (hasLineContaining (lines, "MCU input opened: Glowstack Virtual DAW"));
    EXPECT_TRUE (hasLineContaining (lines, "MCU output opened: Glowstack Virtual DAW"));
    EXPECT_TRUE (ports.isInputOpen (VirtualMidiPorts::dawInputId));
    EXPECT_TRUE (ports.isOutputOpen (VirtualMidiPorts::dawOutputId));
    EXPECT_TRUE (port.isListed());

    // Unplugging the input changes only whether the port is listed. It still counts as open, so
    // the close below has something to log.
    ports.setDevicePresent (VirtualMidiPorts::dawInputId, false);
    EXPECT_FALSE (port.isListed());

    port.close();
    EXPECT_TRUE (hasLineContaining (log.take(), "MCU port closed: Glowstack Virtual DAW"));
    EXPECT_FALSE (ports.isInputOpen (VirtualMidiPorts::dawInputId));
    EXPECT_FALSE (ports.isOutputOpen (VirtualMidiPorts::dawOutputId));

    port.close();
    EXPECT_TRUE (log.take().isEmpty()) << "closing a closed port says nothing";

    // The application's own port is always there while it is open.
    ports.setCanCreatePorts (true);
    // Opens only because port creation was just enabled; without it the same name fails as not
    // found, as in the last failure case above.
    ASSERT_TRUE (port.open (MidiPorts::ownPortName));
    EXPECT_TRUE (port.isListed());
    EXPECT_TRUE (hasLineContaining (log.take(), "MCU input opened: Glowstack DAW"));
}

// What McuMeters accepts reaches the meters; everything else goes to the handshake, which answers
// on the port's output at the next tick.
TEST_F (DawPortTest, RoutesMetersToTheMetersAndTheRestToTheHandshake)
{
    openDawPort();

    // The high digit of the data byte is the strip, counted from 0, and the low digit the level
    // code: 3C gives strip 3, code 12.
    fromDaw ({ 0xD0, 0x3C });       // strip 3, code 12
    fromDaw ({ 0x90, 0x05, 0x7F }); // arm strip 5
    fromDaw ({ 0x90, 0x08, 0x7F }); // note 8: not the meters'
    fromDaw ({ 0xD0 });             // cut short: not the meters'
    fromDaw (deviceQuery);
    // Every message counts, whoever handles it and even when cut short. Taking the count resets
    // it, hence the 0 on the second call.
    EXPECT_EQ (port.takeInboundCount(), 5);
    EXPECT_EQ (port.takeInboundCount(), 0);

    const auto& meters = port.getMeters();
    EXPECT_EQ (meters.getLevel (3).code, 12);
    EXPECT_EQ (meters.getLevel (3).timeMs, 1000.0) << "stamped by the port's clock";
    EXPECT_TRUE (meters.isArmed (5));
    EXPECT_EQ (meters.getLastMessageMs(), 1000.0);

    const auto probes = log.take();
    EXPECT_EQ (probes.size(), 5);
    EXPECT_TRUE (hasLineContaining (probes, "PROBE[1/20] d0 3c"));

    EXPECT_TRUE (ports.getSentToDaw().empty()) << "answers go out on the tick, not the input thread";
    port.answerHandshake();
    // Five messages but one answer: of those passed to the handshake, only the device query asks
    // for something.
    ASSERT_EQ (ports.getSentToDaw().size(), 1u);
    EXPECT_TRUE (hasLineContaining (log.take(), "answered as "));

    port.answerHandshake();
    EXPECT_EQ (ports.getSentToDaw().size(), 1u) << "each request is answered once";
}

TEST_F (DawPortTest, PictureIsUprightAtThePortsClockAndDarkWhileTheDawIsSilent)
{
    openDawPort();
    EXPECT_EQ (port.picture(), Grid8x8 {}) << "no meter message yet";

    // Strips are counted from 1 in these remarks: data byte 0C has strip digit 0, drawn in column
    // 0, and note 07 arms the last strip, column 7. Row 0 is the top of the picture and row 7 the
    // bottom.
    fromDaw ({ 0xD0, 0x0C }); // strip 1, code 12
    fromDaw ({ 0x90, 0x07, 0x7F });
    auto picture = port.picture();
    EXPECT_EQ (picture[0][0], 0x18); // loud end of column 0
    EXPECT_EQ (picture[7][0], 0x7F);
    EXPECT_EQ (picture[7][7], 0x1F); // strip 8's arm pad

    // Lands exactly on the limit, counted from the last message at 1000 ms. The limit itself still
    // counts as connected; one millisecond more turns the whole picture dark, armed pads included.
    clockMs = clockMs.load() + McuMeterPicture::silenceTimeoutMs;
    picture = port.picture();
    EXPECT_EQ (picture[7][7], 0x1F) << "still connected at the timeout";

    clockMs = clockMs.load() + 1.0;
    EXPECT_EQ (port.picture(), Grid8x8 {});
}
