// The feature windows' place in the client: one call at start-up gives the
// master window the factories of the feature windows' child-window kinds, the
// system-message window and the file-transfer dialogs.
#pragma once

class CMasterWindow;

void RegisterFeatureWindows(CMasterWindow& master);
