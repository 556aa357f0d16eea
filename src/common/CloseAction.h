#pragma once

// How a close request ends: the window stays open (caNone) or goes away as asked.
enum TCloseAction { caNone, caHide, caFree, caMinimize };
