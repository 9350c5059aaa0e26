/*
 * Reads and writes the user's preferences through one JUCE properties file, with typed helpers
 * between the public functions and the file. Plain settings go to the file on each call and use a
 * fallback when it is not there. Observable settings also have a shared juce::Value, to which
 * listeners attach and which storeShared() updates along with the file. initSettings() has to run
 * before changes can be kept, and shutdownSettings() closes the file again.
 */
#include "common/Settings.h"

#include "common/AppFolders.h"
#include "common/Dialogs.h"

namespace Settings
{
namespace
{
// Guards the pointer to the properties object, not the reading and writing done through it.
juce::CriticalSection& storeLock()
{
    static juce::CriticalSection lock;
    return lock;
}

// Null before initSettings() and after shutdownSettings(); getUserSettingsFile() then returns null
// and the helpers below use their fallbacks.
std::unique_ptr<juce::ApplicationProperties>& properties()
{
    static std::unique_ptr<juce::ApplicationProperties> properties;
    return properties;
}

// The shared values live until process exit, made on first use.
juce::Value& sharedValue (int which)
{
    static juce::Value values[6];
    return values[which];
}
// Each enumerator is an index into the array in sharedValue(), so a seventh one needs the array to
// grow as well.
enum SharedValue { mixHints, advancedKeyHints, autoscroll, autoselect, keySortOrder, bpmMatchAmount };

// Takes two defaults: fallback for a file that lacks the key, and beforeSetUp for when there is no
// file yet. The number and text helpers use one default for both cases.
bool getBool (const char* key, bool fallback, bool beforeSetUp)
{
    if (auto* f = getUserSettingsFile())
        return f->getBoolValue (key, fallback);
    return beforeSetUp;
}
int getInt (const char* key, int fallback)
{
    if (auto* f = getUserSettingsFile())
        return f->getIntValue (key, fallback);
    return fallback;
}
double getDouble (const char* key, double fallback)
{
    if (auto* f = getUserSettingsFile())
        return f->getDoubleValue (key, fallback);
    return fallback;
}
juce::String getText (const char* key, const juce::String& fallback)
{
    if (auto* f = getUserSettingsFile())
        return f->getValue (key, fallback);
    return fallback;
}
void store (const char* key, const juce::var& value)
{
    // Without a settings file the value is dropped, not kept for a later initSettings().
    if (auto* f = getUserSettingsFile())
        f->setValue (key, value);
}
// Observable keys: the value first (its listeners hear of it), then the file.
void storeShared (SharedValue which, const char* key, const juce::var& value)
{
    // Before set-up neither the value nor the file changes, so listeners hear of nothing that was
    // not also handed to the file.
    if (auto* f = getUserSettingsFile())
    {
        sharedValue (which).setValue (value);
        f->setValue (key, value);
    }
}
// The framework's write-access test is gone from JUCE 7; this is its warning.
void warnWhenNotWritable()
{
    auto* settings = getUserSettingsFile();
    const auto file = settings != nullptr ? settings->getFile() : juce::File();
    auto folder = file.getParentDirectory();
    // createDirectory() also succeeds when the folder exists, and creates it on a first run. A
    // settings file that does not exist yet is no obstacle: write access to the folder is enough
    // then.
    const bool writable = folder.createDirectory().wasOk() && folder.hasWriteAccess()
                       && (! file.exists() || file.hasWriteAccess());
    if (! writable)
        Dialogs::alert (Dialogs::Icon::warning, "Settings Not Saved",
                        "An error occurred when trying to create the settings file used by "
                            + juce::String (AppFolders::applicationName) + ".\n\n(Unable to write to the file: "
                            + file.getFullPathName() + ")");
}
} // namespace

void initSettings()
{
    {
        // The lock covers only the set-up of the properties object. It is released before the
        // warning below, so that no other thread waits for it while a dialog is raised.
        const juce::ScopedLock sl (storeLock());
        if (properties() == nullptr)
            properties() = std::make_unique<juce::ApplicationProperties>();

        juce::PropertiesFile::Options options;
        options.applicationName = AppFolders::applicationName;
        options.filenameSuffix = "preferences";
        // An absolute folder name puts the file in the XDG config folder.
        options.folderName = AppFolders::settingsFolder().getFullPathName();
        // Zero makes JUCE save at each change instead of after a delay, so every setter that
        // changes a value costs a write to disk.
        options.millisecondsBeforeSaving = 0;
        options.ignoreCaseOfKeyNames = true;
        options.storageFormat = juce::PropertiesFile::storeAsBinary;
        properties()->setStorageParameters (options);
    }
    warnWhenNotWritable();

    // From here the shared values are loaded from the file. Assigning puts new content into the
    // existing juce::Value, so listeners attached earlier stay attached.
    auto* f = getUserSettingsFile();
    if (f == nullptr)
        return;
    sharedValue (mixHints) = f->getBoolValue ("MixHintsEnabled", true);
    sharedValue (advancedKeyHints) = f->getBoolValue ("AdvancedKeyHints", false);
    sharedValue (autoscroll) = f->getBoolValue ("AutoscrollEnabled", true);
    sharedValue (autoselect) = f->getBoolValue ("AutoselectEnabled", false);
    sharedValue (keySortOrder) = f->getIntValue ("KeySortOrder", 1);
}

// The shared values are left alone, so getters that read them still answer afterwards, while those
// that read the file return their fallbacks.
void shutdownSettings()
{
    const juce::ScopedLock sl (storeLock());
    properties().reset(); // closing the files writes what is pending
}

juce::PropertiesFile* getUserSettingsFile()
{
    // The lock ends with this function, so the returned pointer may be used only until
    // shutdownSettings() deletes the file object.
    const juce::ScopedLock sl (storeLock());
    // JUCE creates the file object at the first getUserSettings() call, using the options set by
    // initSettings(), which is why those must be in place first.
    return properties() != nullptr ? properties()->getUserSettings() : nullptr;
}

juce::String getDjName() { return getText ("DjName", {}); }
void setDjName (const juce::String& v) { store ("DjName", v); }

// An unloaded value is void and reads as false, so this is false before initSettings() even though
// the default loaded there is true.
bool isMixHintsEnabled() { return (bool) sharedValue (mixHints).getValue(); }
void setMixHintsEnabled (bool v) { storeShared (mixHints, "MixHintsEnabled", v); }
juce::Value& getMixHintsValue() { return sharedValue (mixHints); }
void addMixHintsListener (juce::Value::Listener* l) { sharedValue (mixHints).addListener (l); }
void removeMixHintsListener (juce::Value::Listener* l) { sharedValue (mixHints).removeListener (l); }

bool isAdvancedKeyHints() { return (bool) sharedValue (advancedKeyHints).getValue(); }
void setAdvancedKeyHints (bool v) { storeShared (advancedKeyHints, "AdvancedKeyHints", v); }
juce::Value& getAdvancedKeyHintsValue() { return sharedValue (advancedKeyHints); }
void addAdvancedKeyHintsListener (juce::Value::Listener* l) { sharedValue (advancedKeyHints).addListener (l); }
void removeAdvancedKeyHintsListener (juce::Value::Listener* l) { sharedValue (advancedKeyHints).removeListener (l); }

int getBpmMatchAmount() { return getInt ("BpmMatchAmount", 5); }
void setBpmMatchAmount (int v) { storeShared (bpmMatchAmount, "BpmMatchAmount", v); }
juce::Value& getBpmMatchAmountValue() { return sharedValue (bpmMatchAmount); }
void addBpmMatchAmountListener (juce::Value::Listener* l) { sharedValue (bpmMatchAmount).addListener (l); }
void removeBpmMatchAmountListener (juce::Value::Listener* l) { sharedValue (bpmMatchAmount).removeListener (l); }

bool isAutoscrollEnabled() { return (bool) sharedValue (autoscroll).getValue(); }
void setAutoscrollEnabled (bool v) { storeShared (autoscroll, "AutoscrollEnabled", v); }
juce::Value& getAutoscrollValue() { return sharedValue (autoscroll); }
void addAutoscrollListener (juce::Value::Listener* l) { sharedValue (autoscroll).addListener (l); }
void removeAutoscrollListener (juce::Value::Listener* l) { sharedValue (autoscroll).removeListener (l); }

bool isAutoselectEnabled() { return (bool) sharedValue (autoselect).getValue(); }
juce::Value& getAutoselectValue() { return sharedValue (autoselect); }
void addAutoselectListener (juce::Value::Listener* l) { sharedValue (autoselect).addListener (l); }
void removeAutoselectListener (juce::Value::Listener* l) { sharedValue (autoselect).removeListener (l); }

// Reads 0 until initSettings() has loaded the value; a file without the key then gives 1.
int getKeySortOrder() { return (int) sharedValue (keySortOrder).getValue(); }
void setKeySortOrder (int v) { storeShared (keySortOrder, "KeySortOrder", v); }
juce::Value& getKeySortOrderValue() { return sharedValue (keySortOrder); }
void addKeySortOrderListener (juce::Value::Listener* l) { sharedValue (keySortOrder).addListener (l); }
void removeKeySortOrderListener (juce::Value::Listener* l) { sharedValue (keySortOrder).removeListener (l); }

int getFadeInType() { return getInt ("FadeInType", 1); }
void setFadeInType (int v) { store ("FadeInType", v); }
int getFadeOutType() { return getInt ("FadeOutType", 1); }
void setFadeOutType (int v) { store ("FadeOutType", v); }
// The two defaults differ here: false while there is no settings file, true once there is a file
// that lacks the key.
bool getCrossFadeLink() { return getBool ("CrossFadeLink", true, false); }
void setCrossFadeLink (bool v) { store ("CrossFadeLink", v); }
bool getShowQuickStartAtStartup() { return getBool ("ShowQuickStartAtStartup", true, true); }
void setShowQuickStartAtStartup (bool v) { store ("ShowQuickStartAtStartup", v); }
juce::String getLanguage() { return getText ("Language", "English"); }
void setLanguage (const juce::String& v) { store ("Language", v); }

juce::String getLastMusicDirectory() { return getText ("LastMusicDirectory", {}); }
void setLastMusicDirectory (const juce::String& v)
{
    // An empty path leaves the stored folder as it is, so this setter cannot clear it.
    if (v.isNotEmpty())
        store ("LastMusicDirectory", v);
}
juce::String getLastSessionDirectory() { return getText ("LastSessionDirectory", {}); }
void setLastSessionDirectory (const juce::String& v)
{
    if (v.isNotEmpty())
        store ("LastSessionDirectory", v);
}

// The key is spelled with a space, unlike the others; another spelling would no longer find
// volumes already saved.
float getMasterVolume() { return (float) getDouble ("Master Volume", 1.0); }
void setMasterVolume (float v) { store ("Master Volume", (double) v); }

// The caller owns the returned element. It is null before set-up and also when no readable XML is
// stored, so callers must check.
std::unique_ptr<juce::XmlElement> getAudioSetupOptions()
{
    if (auto* f = getUserSettingsFile())
        return f->getXmlValue ("AudioSetupOptions");
    return nullptr;
}
void setAudioSetupOptions (const juce::XmlElement* xml)
{
    // JUCE stores the element as text, so the caller keeps ownership of it.
    if (auto* f = getUserSettingsFile())
        f->setValue ("AudioSetupOptions", xml);
}

// A result of 0.0 can simply mean that no factor has been stored yet.
double getArrangementZoomFactor() { return getDouble ("ArrangementZoomFactor", 0.0); }
void setArrangementZoomFactor (double v) { store ("ArrangementZoomFactor", v); }
double getSongInfoZoomFactor() { return getDouble ("SongInfoZoomFactor", 0.0); }
void setSongInfoZoomFactor (double v) { store ("SongInfoZoomFactor", v); }
bool getSongInfoShowBars() { return getBool ("SongInfoShowBars", true, true); }
void setSongInfoShowBars (bool v) { store ("SongInfoShowBars", v); }
bool getSongInfoShowBeats() { return getBool ("SongInfoShowBeats", false, false); }
void setSongInfoShowBeats (bool v) { store ("SongInfoShowBeats", v); }
juce::String getUpdateFeedAddress() { return getText ("UpdateFeedAddress", {}); }
void setUpdateFeedAddress (const juce::String& v) { store ("UpdateFeedAddress", v); }
bool getTooltipsEnabled() { return getBool ("TooltipsEnabled", true, true); }
void setTooltipsEnabled (bool v) { store ("TooltipsEnabled", v); }
bool getWriteKeyToTag() { return getBool ("WriteKeyToTag", false, false); }
void setWriteKeyToTag (bool v) { store ("WriteKeyToTag", v); }

// Besides reading, this converts a yes/no setting kept under "WriteKeyToComment" into the number
// kept under "KeyToComments", so a getter call may change the file.
int getKeyToComments()
{
    auto* f = getUserSettingsFile();
    if (f == nullptr)
        return 2;
    // While the yes/no key exists, it wins over any number already stored under "KeyToComments".
    if (f->containsKey ("WriteKeyToComment"))
    {
        // A stored true becomes 2 and false becomes 1. The fallback plays no part, as the key is
        // known to exist.
        const int result = f->getBoolValue ("WriteKeyToComment", true) ? 2 : 1;
        // The number is written before the yes/no key is removed. If the program stopped between
        // the two, the next call would convert again and reach the same number; the other order
        // could lose the choice.
        f->setValue ("KeyToComments", result);
        f->removeValue ("WriteKeyToComment");
        return result;
    }
    return f->getIntValue ("KeyToComments", 2);
}
void setKeyToComments (int v) { store ("KeyToComments", v); }
bool getWriteBpmToTag() { return getBool ("WriteBpmToTag", true, true); }
void setWriteBpmToTag (bool v) { store ("WriteBpmToTag", v); }
// The default is a macro fixed at build time and applies only while the key is missing: an empty
// text that was stored comes back empty. The client id below works the same way.
juce::String getSoundCloudApiHost() { return getText ("SoundCloudApiHost", TORVO_SOUNDCLOUD_API_HOST); }
void setSoundCloudApiHost (const juce::String& v) { store ("SoundCloudApiHost", v); }
juce::String getSoundCloudClientId() { return getText ("SoundCloudClientId", TORVO_SOUNDCLOUD_CLIENT_ID); }
void setSoundCloudClientId (const juce::String& v) { store ("SoundCloudClientId", v); }
} // namespace Settings
