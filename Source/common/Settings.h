#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The user's choices, one getter and one setter per key, over the framework's
// user settings file (binary, case-insensitive keys, written on every change).
// Five keys are mirrored in shared values so open views follow a change at once.
namespace Settings
{
void initSettings();
void shutdownSettings();
// The settings file, or none before initSettings / after shutdownSettings.
juce::PropertiesFile* getUserSettingsFile();

juce::String getDjName();
void setDjName (const juce::String&);

bool isMixHintsEnabled();
void setMixHintsEnabled (bool);
juce::Value& getMixHintsValue();
void addMixHintsListener (juce::Value::Listener*);
void removeMixHintsListener (juce::Value::Listener*);

bool isAdvancedKeyHints();
void setAdvancedKeyHints (bool);
juce::Value& getAdvancedKeyHintsValue();
void addAdvancedKeyHintsListener (juce::Value::Listener*);
void removeAdvancedKeyHintsListener (juce::Value::Listener*);

int getBpmMatchAmount();
void setBpmMatchAmount (int);
juce::Value& getBpmMatchAmountValue();
void addBpmMatchAmountListener (juce::Value::Listener*);
void removeBpmMatchAmountListener (juce::Value::Listener*);

bool isAutoscrollEnabled();
void setAutoscrollEnabled (bool);
juce::Value& getAutoscrollValue();
void addAutoscrollListener (juce::Value::Listener*);
void removeAutoscrollListener (juce::Value::Listener*);

bool isAutoselectEnabled();
juce::Value& getAutoselectValue();
void addAutoselectListener (juce::Value::Listener*);
void removeAutoselectListener (juce::Value::Listener*);

int getKeySortOrder();
void setKeySortOrder (int);
juce::Value& getKeySortOrderValue();
void addKeySortOrderListener (juce::Value::Listener*);
void removeKeySortOrderListener (juce::Value::Listener*);

int getFadeInType();
void setFadeInType (int);
int getFadeOutType();
void setFadeOutType (int);
bool getCrossFadeLink();
void setCrossFadeLink (bool);
bool getShowQuickStartAtStartup();
void setShowQuickStartAtStartup (bool);
juce::String getLanguage();
void setLanguage (const juce::String&);
juce::String getLastMusicDirectory();
void setLastMusicDirectory (const juce::String&);
juce::String getLastSessionDirectory();
void setLastSessionDirectory (const juce::String&);
float getMasterVolume();
void setMasterVolume (float);
// A new element the caller owns, or none.
std::unique_ptr<juce::XmlElement> getAudioSetupOptions();
void setAudioSetupOptions (const juce::XmlElement*);
double getArrangementZoomFactor();
void setArrangementZoomFactor (double);
double getSongInfoZoomFactor();
void setSongInfoZoomFactor (double);
bool getSongInfoShowBars();
void setSongInfoShowBars (bool);
bool getSongInfoShowBeats();
void setSongInfoShowBeats (bool);
// Where the update check reads the list of versions; empty: no check.
juce::String getUpdateFeedAddress();
void setUpdateFeedAddress (const juce::String&);
bool getTooltipsEnabled();
void setTooltipsEnabled (bool);
bool getWriteKeyToTag();
void setWriteKeyToTag (bool);
// 1 no key in the comment, 2 at its beginning, 3 at its end.
int getKeyToComments();
void setKeyToComments (int);
bool getWriteBpmToTag();
void setWriteBpmToTag (bool);
// The SoundCloud service's address and client id: the build's values unless
// the user set others. (The client secret lives in the secret store.)
juce::String getSoundCloudApiHost();
void setSoundCloudApiHost (const juce::String&);
juce::String getSoundCloudClientId();
void setSoundCloudClientId (const juce::String&);
} // namespace Settings
