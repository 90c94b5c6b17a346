// The browser for the tests and the measurements: CHROMIUM, else chromium
// on PATH, with nothing in the background reaching out (the machine's
// network is closed), and with real scrollbars, which take room as they do
// for a user (Playwright's default hides them). Playwright adds --no-sandbox
// itself, which Chromium needs when run as root.
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';

import { chromium } from 'playwright-core';

export const quietArgs = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run'];

export function findChromium() {
    if (process.env.CHROMIUM)
        return process.env.CHROMIUM;
    for (const folder of (process.env.PATH ?? '').split(delimiter)) {
        for (const name of ['chromium', 'chromium-browser']) {
            try {
                accessSync(join(folder, name), constants.X_OK);
                return join(folder, name);
            } catch {
                // not in this folder
            }
        }
    }
    throw new Error('no chromium on PATH; set CHROMIUM to the browser');
}

export function launchChromium(extraArgs = []) {
    return chromium.launch({ executablePath: findChromium(), args: [...quietArgs, ...extraArgs],
        ignoreDefaultArgs: ['--hide-scrollbars'] });
}
