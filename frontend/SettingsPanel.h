#pragma once
// The settings panel of the main menu and the pause panel: the music and sound-effects volumes
// (0 to 100, in steps of 10, shown on two sliders) and a mute toggle. Every change is stored at once
// in the settings store ("MusicVolume", "SoundVolume", "Muted") and heard at once; the stored values
// hold at every start. The panel reads them again each time it opens.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Slider.h"
#include "platform/engine/Text.h"

namespace bd {

class SettingsPanel : public Script {
public:
    Ref<Slider> musicSlider;   // 0..100
    Ref<Slider> soundSlider;
    Ref<Text> musicValue;      // "70"
    Ref<Text> soundValue;
    Ref<Text> muteLabel;       // "Sound: on" / "Sound: muted"
    int step = 10;

    void OnEnable() override;
    void OnFrame() override;   // a slider dragged by the player is stored as it moves

    void MusicDown();
    void MusicUp();
    void SoundDown();
    void SoundUp();
    void ToggleMute();

private:
    void Change(int musicBy, int soundBy, bool toggleMute);
    void Show();
};

}  // namespace bd
