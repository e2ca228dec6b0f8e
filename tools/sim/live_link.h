// LiveLink: serves the receiver model in real time on a pseudo-terminal or a TCP port.
// On a pseudo-terminal it also plays the line: while the program's rate or parity differs
// from the receiver's, the program hears noise and the receiver hears nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "line_settings.h"
#include "receiver_model.h"
#include "sim_options.h"
#include "sim_random.h"

namespace veltrano::sim {

class LiveLink {
public:
    LiveLink(const SimOptions& options, ReceiverModel& model);
    LiveLink(const LiveLink&) = delete;
    LiveLink& operator=(const LiveLink&) = delete;
    ~LiveLink();

    // Runs until SIGINT or SIGTERM; returns the exit code.
    int Run();

    // A byte that a receiver at another rate looks like. It never starts an NMEA line, a BINR
    // frame or a BINR2 sync word, so a program at the wrong rate decodes nothing.
    static uint8_t LineNoiseByte(SimRandom& random);

private:
    using Clock = std::chrono::steady_clock;

    bool OpenPty();
    void ClosePty();
    bool OpenTcp();
    void CloseClient(const char* why);
    void ServiceInput(int fd);
    void Send(const Bytes& bytes);
    bool LineOk();
    bool Drop();
    void NotePeer(bool present);
    void NoteLinkUp(bool up);
    // When the link is to be dropped; Clock::time_point::max() when not (any more).
    Clock::time_point DropDue() const;

    const SimOptions& Options;
    ReceiverModel& Model;
    SimRandom Noise;
    int Master = -1;
    int Listener = -1;
    int Client = -1;
    std::string SlavePath;
    bool PeerPresent = false;        // a program holds the pty's slave open
    int LineState = -1;              // -1 unknown, 0 mismatch, 1 matching
    bool Dropped = false;            // --drop-after acts once per run
    Clock::time_point LinkUpSince{}; // when the current client or program connected
    bool LinkUp = false;
    uint64_t DroppedBytes = 0; // output lost because the program did not read
};

} // namespace veltrano::sim
