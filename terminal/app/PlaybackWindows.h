// The two pop-up windows of a business-data playback: "OriPackage" with the whole recording and
// "PlaybackPackage" with the packages replayed, side by side at the top left of the screen.
#pragma once

// Lets the data centers make them when a playback begins.
void RegisterPlaybackWindows();

// Makes no more of them and lets go of those that exist: while the toolkit still runs, once the
// data centers have stopped.
void ReleasePlaybackWindows();
