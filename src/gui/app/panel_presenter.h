// PanelPresenter: the docked panels follow the decoder results: a panel a step changed draws the
// pipeline's state and a window opens the first time its data come. While a received chunk is
// dispatched only what cannot wait happens at once (sound, opening windows, the plot's marks,
// attitude); the rest is gathered and shown once per frame.
#pragma once

#include <functional>

namespace veltrano {

class MainFormFace;
class Veltrano;
struct PipelineStep;

class PanelPresenter {
public:
    // The main window's check boxes say which panels are on; `soundOn` whether alarms sound.
    PanelPresenter(Veltrano& owner, const MainFormFace& face, std::function<bool()> soundOn);

    // The boxes that decide the pipeline's panel rows, and the deferral of position texts.
    void TakePanelSwitches();
    // A received chunk is dispatched from now on: its changes are gathered.
    void ChunkStarting();
    // The chunk is over; `still`: the run paused or stopped inside it, so the panels show where
    // at once.
    void ChunkDone(bool still);
    void ShowPanelChanges(const PipelineStep& step);
    // Changes gathered and not shown yet (DockedPanels shows them when no further chunk comes).
    bool ChangesWaiting() const { return GatheredChanges != 0; }
    void ShowGatheredChanges();

private:
    // `marked`: the plot has marked the new positions already.
    void ShowChangedPanels(unsigned changed, bool marked);
    // A complete set of satellites reaches the S/N strip.
    void ShowSky();

    Veltrano& Owner;
    const MainFormFace& Face;
    std::function<bool()> SoundOn;
    bool GatherPanelChanges = false;
    unsigned GatheredChanges = 0; // PanelChange bits
};

} // namespace veltrano
