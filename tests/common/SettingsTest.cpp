/*
 * Runs the settings functions against a real file in the settings folder. They share one global
 * state that initSettings loads and shutdownSettings releases, so a shutdown followed by another
 * init stands for a restart of the program. Tests about older or foreign data write the file
 * themselves, and must do so before initSettings reads it.
 */
#include "common/AppFolders.h"
#include "common/Settings.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
juce::File settingsFile()
{
    return AppFolders::settingsFolder().getChildFile ("Quillmoor Torvo!.preferences");
}

struct SettingsTest : ::testing::Test
{
    // Removing the file makes each test begin like a first start.
    void SetUp() override { settingsFile().deleteFile(); }
    // Also runs after a failed ASSERT, so an open settings state does not leak into the next test.
    void TearDown() override { Settings::shutdownSettings(); }
};

// Writes a settings file as another program (or an older version) would.
void writeRawSettings (const std::function<void (juce::PropertiesFile&)>& fill)
{
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsBinary;
    o.ignoreCaseOfKeyNames = true;
    juce::PropertiesFile f (settingsFile(), o);
    fill (f);
    ASSERT_TRUE (f.save());
}
} // namespace

TEST_F (SettingsTest, ValuesBeforeSetUpAndDefaults)
{
    // Before set-up: the defaults, except the one key the table gives its own value.
    EXPECT_FALSE (Settings::getCrossFadeLink());
    EXPECT_EQ (Settings::getKeyToComments(), 2);
    EXPECT_EQ (Settings::getLanguage(), "English");
    // The name must also stay empty after initSettings, which shows that the early set was dropped
    // rather than kept for later.
    Settings::setDjName ("ignored"); // no file: nothing stored
    EXPECT_EQ (Settings::getDjName(), "");

    Settings::initSettings();
    EXPECT_FALSE (settingsFile().exists()); // first start: no file until the first set
    EXPECT_EQ (Settings::getDjName(), "");
    EXPECT_TRUE (Settings::isMixHintsEnabled());
    EXPECT_FALSE (Settings::isAdvancedKeyHints());
    EXPECT_EQ (Settings::getBpmMatchAmount(), 5);
    EXPECT_TRUE (Settings::isAutoscrollEnabled());
    EXPECT_FALSE (Settings::isAutoselectEnabled());
    EXPECT_EQ (Settings::getKeySortOrder(), 1);
    EXPECT_EQ (Settings::getFadeInType(), 1);
    EXPECT_EQ (Settings::getFadeOutType(), 1);
    EXPECT_TRUE (Settings::getCrossFadeLink());
    EXPECT_TRUE (Settings::getShowQuickStartAtStartup());
    EXPECT_EQ (Settings::getLanguage(), "English");
    EXPECT_EQ (Settings::getLastMusicDirectory(), "");
    EXPECT_EQ (Settings::getLastSessionDirectory(), "");
    EXPECT_FLOAT_EQ (Settings::getMasterVolume(), 1.0f);
    EXPECT_EQ (Settings::getAudioSetupOptions(), nullptr);
    EXPECT_DOUBLE_EQ (Settings::getArrangementZoomFactor(), 0.0);
    EXPECT_DOUBLE_EQ (Settings::getSongInfoZoomFactor(), 0.0);
    EXPECT_TRUE (Settings::getSongInfoShowBars());
    EXPECT_FALSE (Settings::getSongInfoShowBeats());
    EXPECT_TRUE (Settings::getTooltipsEnabled());
    EXPECT_FALSE (Settings::getWriteKeyToTag());
    EXPECT_EQ (Settings::getKeyToComments(), 2);
    EXPECT_TRUE (Settings::getWriteBpmToTag());

    // The first set creates the file.
    Settings::setFadeInType (4);
    EXPECT_TRUE (settingsFile().existsAsFile()); // written on the change, not at shutdown
}

TEST_F (SettingsTest, ValuesSurviveARestartInABinaryFile)
{
    Settings::initSettings();
    Settings::setDjName (juce::String::fromUTF8 ("DJ Ünïcode"));
    Settings::setMasterVolume (0.25f);
    Settings::setKeySortOrder (2);
    Settings::setLastMusicDirectory ("/music");
    Settings::setLastMusicDirectory (""); // an empty folder is not stored
    juce::XmlElement audio ("DEVICESETUP");
    audio.setAttribute ("audioOutputDeviceName", "default");
    Settings::setAudioSetupOptions (&audio);
    // Closing and initialising again makes the checks below read from disk instead of from values
    // still in memory.
    Settings::shutdownSettings();

    // Binary: the file does not start as XML text.
    EXPECT_FALSE (settingsFile().loadFileAsString().startsWith ("<?xml"));

    Settings::initSettings();
    EXPECT_EQ (Settings::getDjName(), juce::String::fromUTF8 ("DJ Ünïcode"));
    EXPECT_FLOAT_EQ (Settings::getMasterVolume(), 0.25f);
    EXPECT_EQ (Settings::getKeySortOrder(), 2);
    EXPECT_EQ (Settings::getLastMusicDirectory(), "/music");
    auto xml = Settings::getAudioSetupOptions();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("audioOutputDeviceName"), "default");
}

// The older yes/no key becomes a number, false giving 1 and true giving 2. As 2 is also the
// default, only the false case proves that the old value was really read.
TEST_F (SettingsTest, OlderCommentKeyIsConverted)
{
    writeRawSettings ([] (juce::PropertiesFile& f) { f.setValue ("WriteKeyToComment", false); });
    Settings::initSettings();
    EXPECT_EQ (Settings::getKeyToComments(), 1);
    auto* f = Settings::getUserSettingsFile();
    // The old key is gone from the loaded settings and the new one holds the converted value, so
    // later reads depend on the new key alone.
    EXPECT_FALSE (f->containsKey ("WriteKeyToComment"));
    EXPECT_EQ (f->getIntValue ("KeyToComments"), 1);
    EXPECT_EQ (Settings::getKeyToComments(), 1);
    Settings::shutdownSettings();

    // The file still holds the converted value 1 from the first half. Without the clear, both keys
    // would be present and the result would not show how true is converted.
    writeRawSettings ([] (juce::PropertiesFile& f) { f.clear(); f.setValue ("WriteKeyToComment", true); });
    Settings::initSettings();
    EXPECT_EQ (Settings::getKeyToComments(), 2);
}

TEST_F (SettingsTest, KeysIgnoreCase)
{
    writeRawSettings ([] (juce::PropertiesFile& f) {
        f.setValue ("djname", "lower case");
        // Hints are on by default, so reading false proves that the value came from the file
        // despite the different capitals.
        f.setValue ("MIXHINTSENABLED", false);
    });
    Settings::initSettings();
    EXPECT_EQ (Settings::getDjName(), "lower case");
    EXPECT_FALSE (Settings::isMixHintsEnabled());
}

// A juce::Value tells its listeners later, through the message loop. The getter returns the new
// number at once, while the listener hears of it only when messages are run.
TEST_F (SettingsTest, ValueListenerHearsOnTheMessageThreadAfterTheCall)
{
    struct Listener : juce::Value::Listener
    {
        int calls = 0;
        bool onMessageThread = false;
        void valueChanged (juce::Value& v) override
        {
            ++calls;
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            value = (int) v.getValue();
        }
        int value = 0;
    } listener;

    Settings::initSettings();
    Settings::addKeySortOrderListener (&listener);
    Settings::setKeySortOrder (2);
    EXPECT_EQ (listener.calls, 0); // asynchronous
    EXPECT_EQ (Settings::getKeySortOrder(), 2);
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return listener.calls > 0; }));
    EXPECT_TRUE (listener.onMessageThread);
    EXPECT_EQ (listener.value, 2);
    // The listener is a local object, so it has to be taken off before the test returns and
    // destroys it.
    Settings::removeKeySortOrderListener (&listener);
}
