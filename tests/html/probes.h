#pragma once

// The probes of probes.js for the tests and benchmarks of the html editor: commands that set up a
// selection (setCaret, selectText, selectControls) and look into the editing page (elementsBySelector,
// elementRect, guideOf, controlFrameCount, pictureLoaded, ...). The editor itself never registers
// them.

namespace html {
class Engine;
}

namespace html_test {

// Registers the probes with engine, before or after its page has loaded.
void AddProbes(html::Engine& engine);

}  // namespace html_test
