// The sound and graphics option actions: the windows open with the values of
// SimData, the shell volume is heard at once while its ranger moves, accept
// writes the windows' values into SimData and options.cfg, cancel undoes the
// preview and leaves both as they were.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "common/core/ovu_audiomanager.h"
#include "common/core/ovu_shellui.h"
#include "common/core/ovu_ui.h"
#include "common/widgets/ovu_dropdown.h"
#include "common/widgets/ovu_ranger.h"
#include "shell/actions/mt7_uimaction.h"
#include "shell/data/mt7_options.h"
#include "shell/screens/mt7_shellbase.h"

namespace {

// Null when the control is missing or is not a ranger, since dynamic_cast passes a null pointer
// through. The shell itself is dereferenced untested, so a caller rules out a null shell first.
ovu_Ranger *RangerOf(mt7_ShellBase *shell, int control)
{
    return dynamic_cast<ovu_Ranger *>(shell->GetControl(control));
}

// Null on the same terms as RangerOf; callers test the result before they touch the list.
ovu_DropDown *DropDownOf(mt7_ShellBase *shell, int control)
{
    return dynamic_cast<ovu_DropDown *>(shell->GetControl(control));
}

// A missing ranger is skipped, so a window lacking one of its rows still gets its other values.
void SetRanger(mt7_ShellBase *shell, int control, long value)
{
    if (ovu_Ranger *ranger = RangerOf(shell, control))
        ranger->SetValue(value, 0);
}

// Reads a ranger the window always has; 0 when it is missing after all.
long RangerValue(mt7_ShellBase *shell, int control)
{
    // On accept, a ranger that is missing is stored as 0 through this path. A field that must keep
    // its old value instead needs RangerOf and a null test, as the shell volume has.
    ovu_Ranger *ranger = RangerOf(shell, control);
    return ranger ? ranger->GetValueX() : 0;
}

// Particles and shadows are stored 0, 2 or 3 for the positions 0, 1, 2.
long DetailPosition(int32_t stored) { return stored == 2 ? 1 : stored == 3 ? 2 : 0; }
// The inverse of DetailPosition: position 1 is stored as 2 and read back as 1, position 2 as 3 and
// read back as 2. A stored value outside 0, 2 and 3 opens at position 0, so accepting the window
// rewrites it as 0. Change both functions together.
int32_t DetailStored(long position) { return position == 1 ? 2 : position == 2 ? 3 : 0; }
// Exactly 1 counts as on; a stored 2 would open as off and be written back as 0 on accept.
long OnOffPosition(int32_t stored) { return stored == 1 ? 1 : 0; }
int32_t OnOffStored(long position) { return position == 1 ? 1 : 0; }

// Does nothing without a UI or an audio manager, so the preview, accept and cancel can call it
// without testing for either.
void SetVolumeForAll(long level)
{
    if (g_ui && g_ui->TheAudioManager())
        g_ui->TheAudioManager()->SetVolumeForAll(level);
}

// The shell's options file from SimData's option fields; a failed save
// leaves SimData changed for this run only.
void SaveOptions(mt7_ShellBase *shell)
{
    // The file is made from SimData, so callers fill every field before this call. Without an
    // options object nothing is written and the new values stay in SimData.
    if (mt7_Options *options = shell->GetOptions())
        options->SaveOptions(options->m_name, shell->GetSimDataTransfer());
}

// Runs a back action built on the stack, with the fixed code 3 in place of the code the button
// received. Callers do this last, after the window's controls have been read.
void OptionsBack(mt7_ShellBase *shell, ovu_Control *control, unsigned long data)
{
    mt7_uimActionBack back(shell);
    back.Execute(control, 3, data);
}

// The background to hand to mt7_ShowDialogBox. The empty test comes first so that Top() is not
// asked of an empty stack; the main menu stands in then.
int TopBackground()
{
    return mt7_uimAction::m_bgStack.IsEmpty() ? EB_MAIN_MENU : mt7_uimAction::m_bgStack.Top();
}

// Shows the ranger's value in its row's value label.
void ShowValue(mt7_ShellBase *shell, ovu_Control *control, int label)
{
    // The callers do not go through Runs, so a null shell, a control that is not a ranger and a
    // missing label are all caught here, and the label keeps its text.
    auto *ranger = dynamic_cast<ovu_Ranger *>(control);
    ovu_Control *text = shell ? shell->GetControl(label) : nullptr;
    if (!ranger || !text)
        return;
    char buffer[260] = {};
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(ranger->GetValueX()));
    text->SetText(buffer, static_cast<unsigned long>(-1));
}

}  // namespace

// ---- sound --------------------------------------------------------------------------------------

void mt7_uimActionSound::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    // Fetched before the window is shown: without SimData there are no values to fill in, and the
    // window stays closed.
    SimData *sim = m_shell->GetSimDataTransfer();
    if (!sim)
        return;
    mt7_ShowDialogBox(m_shell, EW_ESCAPE_SOUND_WINDOW, TopBackground());
    // Filled on each opening, so positions left behind by a cancelled visit are replaced by the
    // stored volumes.
    SetRanger(m_shell, EC_ESCAPE_SOUND_WINDOW_BKGND_MUSIC_RANGER, sim->musicVolume);
    SetRanger(m_shell, EC_ESCAPE_SOUND_WINDOW_BKGND_DIALOG_RANGER, sim->voiceVolume);
    SetRanger(m_shell, EC_ESCAPE_SOUND_WINDOW_BKGND_EFFECTS_RANGER, sim->soundEffectsVolume);
    SetRanger(m_shell, EC_ESCAPE_SOUND_WINDOW_BKGND_SHELL_VOLUME_RANGER, sim->shellVolume);
}

// Updates the number beside the ranger and nothing else; the stored volume changes when accept
// reads the ranger.
void mt7_uimActionSoundMusic::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (action == 1)
        ShowValue(m_shell, control, EC_ESCAPE_SOUND_WINDOW_BKGND_MUSIC_VALUE);
}

void mt7_uimActionSoundDialog::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (action == 1)
        ShowValue(m_shell, control, EC_ESCAPE_SOUND_WINDOW_BKGND_DIALOG_VALUE);
}

void mt7_uimActionSoundEffects::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (action == 1)
        ShowValue(m_shell, control, EC_ESCAPE_SOUND_WINDOW_BKGND_EFFECTS_VALUE);
}

// The preview changes the level heard but leaves sim->shellVolume alone. Accept and cancel both
// depend on that: they compare the ranger with the stored value to tell whether the level was
// moved.
void mt7_uimActionSoundShellVolume::Execute(ovu_Control *control, unsigned long action,
                                            unsigned long)
{
    auto *ranger = dynamic_cast<ovu_Ranger *>(control);
    if (ranger && action == 1)
        SetVolumeForAll(ranger->GetValueX());
}

void mt7_uimActionSoundAccept::Execute(ovu_Control *control, unsigned long action,
                                       unsigned long data)
{
    // Runs is tested first, so the shell is not asked for SimData when the action does not apply;
    // one null test then covers both cases.
    SimData *sim = Runs(action) ? m_shell->GetSimDataTransfer() : nullptr;
    if (!sim)
        return;
    sim->musicVolume = RangerValue(m_shell, EC_ESCAPE_SOUND_WINDOW_BKGND_MUSIC_RANGER);
    sim->voiceVolume = RangerValue(m_shell, EC_ESCAPE_SOUND_WINDOW_BKGND_DIALOG_RANGER);
    sim->soundEffectsVolume = RangerValue(m_shell, EC_ESCAPE_SOUND_WINDOW_BKGND_EFFECTS_RANGER);
    // Read through RangerOf, not RangerValue, so a missing ranger keeps the stored level instead
    // of silencing the shell with 0.
    if (ovu_Ranger *shellVolume = RangerOf(m_shell, EC_ESCAPE_SOUND_WINDOW_BKGND_SHELL_VOLUME_RANGER)) {
        // With 70 stored and the ranger at 40, 40 is stored and applied; with both at 70 neither
        // step is needed.
        if (shellVolume->GetValueX() != sim->shellVolume) {
            sim->shellVolume = shellVolume->GetValueX();
            SetVolumeForAll(sim->shellVolume);
        }
    }
    // Saved after the last field is set, because the file is written from SimData.
    SaveOptions(m_shell);
    OptionsBack(m_shell, control, data);
}

void mt7_uimActionSoundCancel::Execute(ovu_Control *control, unsigned long action,
                                       unsigned long data)
{
    if (!Runs(action))
        return;
    SimData *sim = m_shell->GetSimDataTransfer();
    ovu_Ranger *shellVolume = RangerOf(m_shell, EC_ESCAPE_SOUND_WINDOW_BKGND_SHELL_VOLUME_RANGER);
    // SimData still holds the level from before the preview. With 70 stored and the ranger left at
    // 40, the level goes back to 70. The other three volumes are not previewed, so they need no
    // undoing. The window is left even when SimData or the ranger is missing.
    if (sim && shellVolume && shellVolume->GetValueX() != sim->shellVolume)
        SetVolumeForAll(sim->shellVolume);
    OptionsBack(m_shell, control, data);
}

void mt7_uimActionSoundCD::Execute(ovu_Control *control, unsigned long action, unsigned long data)
{
    if (Runs(action))
        OptionsBack(m_shell, control, data);
}

// ---- graphics -----------------------------------------------------------------------------------

void mt7_uimActionGraphics::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    SimData *sim = m_shell->GetSimDataTransfer();
    if (!sim)
        return;
    mt7_ShowDialogBox(m_shell, EW_ESCAPE_GRAPHICS_WINDOW, TopBackground());
    // Stored detail levels become ranger positions here, for example 3 becomes position 2; accept
    // converts them back with DetailStored.
    SetRanger(m_shell, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_PARTICLES_RANGER, DetailPosition(sim->particles));
    SetRanger(m_shell, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_SHADOWS_RANGER, DetailPosition(sim->shadows));
    SetRanger(m_shell, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_DYNAMIC_LIGHTING_RANGER,
              OnOffPosition(sim->specularLighting));
    SetRanger(m_shell, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_DETAIL_TEXTURE_RANGER,
              OnOffPosition(sim->detailTexture));

    // The profile: the stored one when the list has it, else a default.
    if (ovu_DropDown *profiler = DropDownOf(m_shell, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_RUN_PROFILER_DROPDOWN)) {
        ovu_ListBox *list = profiler->GetListBox();
        // A missing list counts as empty: the search does not run and neither default below is
        // selected.
        long count = list ? list->NumItems() : 0;
        long found = -1;
        // Stops at the first entry whose whole text equals the stored name, ignoring case.
        for (long i = 0; i < count && found < 0; ++i)
            if (strcasecmp(list->GetItemByIndex(i)->GetText(), sim->videoCardName.c_str()) == 0)
                found = i;
        // The trilinear ranger and its labels are filled and shown in this branch alone, when the
        // stored profile is in the list.
        if (found >= 0) {
            list->SelectItem(found);
            const int trilinear = EC_ESCAPE_GRAPHICS_WINDOW_BKGND_TRILINEAR_FILTERING_RANGER;
            if (ovu_Ranger *ranger = RangerOf(m_shell, trilinear)) {
                ranger->SetValue(OnOffPosition(sim->trilinearFiltering), 0);
                ranger->Show();
                ranger->Enable(1, 1);
            }
            // Walks the control ids from the title to the "on" label, so these must stay
            // consecutive in the id list; an id inserted between them would be shown as well. Ids
            // without a control are skipped.
            for (int c = EC_ESCAPE_GRAPHICS_WINDOW_BKGND_TRILINEAR_FILTERING_TITLE;
                 c <= EC_ESCAPE_GRAPHICS_WINDOW_BKGND_TRILINEAR_FILTERING_ON; ++c)
                if (ovu_Control *label = m_shell->GetControl(c))
                    label->Show();
        } else if (count > 1) {
            // The default is the second entry when there are several, and the first when it stands
            // alone.
            list->SelectItem(1L);
        } else if (count == 1) {
            list->SelectItem(0L);
        }
    }

    // The resolution: the stored mode, in whichever case it is written.
    if (ovu_DropDown *modes = DropDownOf(m_shell, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_SCREEN_RESOLUTION_DROPDOWN)) {
        ovu_ListBox *list = modes->GetListBox();
        char text[64];
        // Must have the same form as the list's entries, for example "800 x 600 x 16", or the
        // stored mode is not found. Accept parses this form back into the three fields.
        std::snprintf(text, sizeof text, "%d x %d x %d", static_cast<int>(sim->screenWidth),
                      static_cast<int>(sim->screenHeight), static_cast<int>(sim->colorDepth));
        long count = list ? list->NumItems() : 0;
        // Runs to the end without stopping at a match, so the last of several equal entries stays
        // selected. Without a match the list's selection is left as it was.
        for (long i = 0; i < count; ++i)
            if (strcasecmp(list->GetItemByIndex(i)->GetText(), text) == 0)
                list->SelectItem(i);
        // A single mode leaves nothing to choose.
        if (count == 1)
            modes->Enable(0, 1);
    }
}

// Rebuilds the resolution list for the profile now selected. It tests the shell and the code
// itself instead of calling Runs.
void mt7_uimActionGraphicsRunProfiler::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!m_shell || action != 1)
        return;
    ovu_DropDown *profiler = DropDownOf(m_shell, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_RUN_PROFILER_DROPDOWN);
    // Falls back to index 0 when the dropdown or its list is missing.
    long index = profiler && profiler->GetListBox() ? profiler->GetListBox()->GetSelectedItemIndex() : 0;
    // The old entries go first, so modes of the previous profile do not stay mixed in with the new
    // ones.
    m_shell->clear_ScreenResolutionDropDownItems();
    m_shell->fill_ScreenResolutionDropDownItems(index);
}

void mt7_uimActionGraphicsAccept::Execute(ovu_Control *control, unsigned long action,
                                          unsigned long data)
{
    SimData *sim = Runs(action) ? m_shell->GetSimDataTransfer() : nullptr;
    if (!sim)
        return;
    // Positions go back to stored values, so position 1 is written as 2, the reverse of the
    // conversion made on opening.
    sim->particles = DetailStored(RangerValue(m_shell, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_PARTICLES_RANGER));
    sim->shadows = DetailStored(RangerValue(m_shell, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_SHADOWS_RANGER));
    sim->specularLighting =
        OnOffStored(RangerValue(m_shell, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_DYNAMIC_LIGHTING_RANGER));
    sim->detailTexture = OnOffStored(RangerValue(m_shell, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_DETAIL_TEXTURE_RANGER));
    sim->trilinearFiltering =
        OnOffStored(RangerValue(m_shell, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_TRILINEAR_FILTERING_RANGER));

    // The lists always hold a chosen item; a missing one leaves its fields.
    ovu_DropDown *profiler = DropDownOf(m_shell, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_RUN_PROFILER_DROPDOWN);
    ovu_Item *profile = profiler && profiler->GetListBox() ? profiler->GetListBox()->GetSelectedItem() : nullptr;
    if (profile)
        sim->videoCardName.Set(profile->GetText());
    // Set on each accept, whether or not a profile was found above.
    sim->videoCardSelected = 1;
    ovu_DropDown *modes = DropDownOf(m_shell, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_SCREEN_RESOLUTION_DROPDOWN);
    ovu_Item *mode = modes && modes->GetListBox() ? modes->GetListBox()->GetSelectedItem() : nullptr;
    int width = 0, height = 0, depth = 0;
    char x1 = 0, x2 = 0;
    // Each %c takes the separator letter, whichever it is, and the spaces in the format match any
    // run of blanks. "1024 x 768 x 16" yields five items: 1024, 768, 16 and two letters that are
    // dropped. Fewer than five means the text is not a full mode, and all three fields keep their
    // values together.
    if (mode && std::sscanf(mode->GetText(), "%d %c %d %c %d", &width, &x1, &height, &x2, &depth) == 5) {
        sim->screenWidth = width;
        sim->screenHeight = height;
        sim->colorDepth = depth;
    }
    SaveOptions(m_shell);
    OptionsBack(m_shell, control, data);
}

// Moving the graphics controls does not touch SimData, so there is nothing to restore before going
// back.
void mt7_uimActionGraphicsCancel::Execute(ovu_Control *control, unsigned long action,
                                          unsigned long data)
{
    if (Runs(action))
        OptionsBack(m_shell, control, data);
}

// The detail rangers and the resolution list are read on accept only.
void mt7_uimActionGraphicsParticles::Execute(ovu_Control *, unsigned long, unsigned long) {}
// Empty, but still listed in mt7_NewOptionAction, so its name gives an action object and not null.
void mt7_uimActionGraphicsShadows::Execute(ovu_Control *, unsigned long, unsigned long) {}
void mt7_uimActionGraphicsSpecularLighting::Execute(ovu_Control *, unsigned long, unsigned long) {}
void mt7_uimActionGraphicsDetailTexture::Execute(ovu_Control *, unsigned long, unsigned long) {}
void mt7_uimActionGraphicsTrilinearFiltering::Execute(ovu_Control *, unsigned long, unsigned long) {}
void mt7_uimActionGraphicsScreenResolution::Execute(ovu_Control *, unsigned long, unsigned long) {}
void mt7_uimActionGraphicsColorDepth::Execute(ovu_Control *, unsigned long, unsigned long) {}

// A new object for another control on the same shell; no pointer to it is kept here, so it belongs
// to the caller.
mt7_switchAction *mt7_switchSoundQualityAction::Spawn(int control)
{
    return new mt7_switchSoundQualityAction(m_shell, control);
}

namespace {

// Gives each action class a plain function of one signature, which the table below can store; the
// address of a constructor cannot be taken.
template <class Action> ovu_Action *MakeAction(mt7_ShellBase *shell)
{
    return new Action(shell);
}

}  // namespace

// Returns a newly allocated action that the caller takes over, or null for a name not in the
// table. The name must not be null, as strcmp reads it.
ovu_Action *mt7_NewOptionAction(mt7_ShellBase *shell, const char *name)
{
    struct Maker {
        const char *name;
        ovu_Action *(*make)(mt7_ShellBase *);
    };
    // A new option action needs its line here, spelled exactly as the name it is asked for: the
    // comparison below is case-sensitive, unlike the list searches above.
    static const Maker kMakers[] = {
        {"mt7_uimActionSound", MakeAction<mt7_uimActionSound>},
        {"mt7_uimActionSoundMusic", MakeAction<mt7_uimActionSoundMusic>},
        {"mt7_uimActionSoundDialog", MakeAction<mt7_uimActionSoundDialog>},
        {"mt7_uimActionSoundEffects", MakeAction<mt7_uimActionSoundEffects>},
        {"mt7_uimActionSoundShellVolume", MakeAction<mt7_uimActionSoundShellVolume>},
        {"mt7_uimActionSoundAccept", MakeAction<mt7_uimActionSoundAccept>},
        {"mt7_uimActionSoundCancel", MakeAction<mt7_uimActionSoundCancel>},
        {"mt7_uimActionGraphics", MakeAction<mt7_uimActionGraphics>},
        {"mt7_uimActionGraphicsAccept", MakeAction<mt7_uimActionGraphicsAccept>},
        {"mt7_uimActionGraphicsCancel", MakeAction<mt7_uimActionGraphicsCancel>},
        {"mt7_uimActionGraphicsRunProfiler", MakeAction<mt7_uimActionGraphicsRunProfiler>},
        {"mt7_uimActionGraphicsParticles", MakeAction<mt7_uimActionGraphicsParticles>},
        {"mt7_uimActionGraphicsShadows", MakeAction<mt7_uimActionGraphicsShadows>},
        {"mt7_uimActionGraphicsSpecularLighting", MakeAction<mt7_uimActionGraphicsSpecularLighting>},
        {"mt7_uimActionGraphicsDetailTexture", MakeAction<mt7_uimActionGraphicsDetailTexture>},
        {"mt7_uimActionGraphicsTrilinearFiltering", MakeAction<mt7_uimActionGraphicsTrilinearFiltering>},
        {"mt7_uimActionGraphicsScreenResolution", MakeAction<mt7_uimActionGraphicsScreenResolution>},
    };
    for (const Maker &m : kMakers)
        if (!std::strcmp(m.name, name))
            return m.make(shell);
    return nullptr;
}
