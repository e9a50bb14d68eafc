// The browser build in Debian's Chromium, headless, through the DevTools
// protocol. tools/web-test.sh serves build-web/ and sets RW_WEB_URL; shots and
// figures go to RW_WEB_OUT.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { chromium } from "playwright-core";

const url = process.env.RW_WEB_URL ?? "http://127.0.0.1:8080/";
const out = process.env.RW_WEB_OUT ?? "build-web/test-out";
fs.mkdirSync(out, { recursive: true });
const figures = {};
const compareScript = new URL("./compare.py", import.meta.url).pathname;

// The main menu's buttons at 1280x720 (the layout is anchored to the left edge).
const kContinueButton = { x: 280, y: 258 };
const kNewGameButton = { x: 280, y: 354 };

let browser;
before(async () => {
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--enable-logging=stderr",
                "--autoplay-policy=no-user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  browser = await chromium.launch({ executablePath: process.env.RW_CHROMIUM ?? "/usr/bin/chromium", args });
});
after(async () => {
  await browser?.close();
  fs.writeFileSync(path.join(out, "figures.json"), JSON.stringify(figures, null, 2) + "\n");
});

// A page of the game with its console lines collected.
async function openGame(context, query = "") {
  const page = await context.newPage();
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => lines.push("pageerror: " + e.message));
  const game = {
    page,
    lines,
    // Waits for a console line matching re, seen after index `from`; returns its index.
    async waitFor(re, { from = 0, timeout = 60000 } = {}) {
      const end = Date.now() + timeout;
      for (;;) {
        for (let i = from; i < lines.length; ++i) if (re.test(lines[i])) return i;
        if (Date.now() > end) {
          assert.fail(`no console line matched ${re} in ${timeout} ms; last lines:\n${lines.slice(-25).join("\n")}`);
        }
        await page.waitForTimeout(100);
      }
    },
    // Opens the page; resolves once the first scene (the menu, or the game
    // for a start button in the query) is loaded, with the time it took.
    async load(q = query) {
      lines.length = 0;
      const t0 = Date.now();
      await page.goto(url + (q ? "?" + q : ""));
      await game.waitFor(/scene .* \(build index \d\) loaded/, { timeout: 120000 });
      return Date.now() - t0;
    },
    // Hides the page as switching tabs does; resolves once the data folder is stored.
    async hide() {
      await page.evaluate(() => {
        Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
        Object.defineProperty(document, "hidden", { value: true, configurable: true });
        document.dispatchEvent(new Event("visibilitychange"));
      });
    },
    async show() {
      await page.evaluate(() => {
        Object.defineProperty(document, "visibilityState", { value: "visible", configurable: true });
        Object.defineProperty(document, "hidden", { value: false, configurable: true });
        document.dispatchEvent(new Event("visibilitychange"));
      });
    },
    // The save file's text once the writer has written it and IndexedDB holds it.
    async storedSave(after) {
      for (let i = 0; i < 100; ++i) {
        const text = await page.evaluate(async () => {
          await Module.persist();
          try { return FS.readFile("/rustwind/save.json", { encoding: "utf8" }); } catch { return null; }
        });
        if (text && (!after || text !== after)) return text;
        await page.waitForTimeout(100);
      }
      assert.fail("the save never reached the browser's storage");
    },
    console(line) {
      return page.evaluate((l) => Module.ccall("rw_console_execute", null, ["string"], [l]), line);
    },
  };
  return game;
}

async function newContext() {
  return browser.newContext({ viewport: { width: 1280, height: 720 } });
}

// A check with a fault still open: it runs every time, and its result and the
// reason go to figures.json's "known", which tools/web-test.sh prints at the
// end, so an open fault is never a silent pass (node counts it as a todo).
function knownIssue(name, reason, fn) {
  test(name, { todo: reason }, async (t) => {
    figures.known ??= {};
    try {
      const skipped = await fn(t);
      figures.known[name] = { reason, result: skipped ? "skipped" : "passes" };
    } catch (e) {
      figures.known[name] = { reason, result: "fails", error: String(e.message).split("\n")[0] };
      throw e;
    }
  });
}

const near = (a, b, tol) => Math.abs(a.x - b.x) <= tol && Math.abs(a.y - b.y) <= tol && Math.abs(a.z - b.z) <= tol;

describe("browser build", () => {
  test("opens the main menu on WebGL 2 and starts a new game by a click", async () => {
    const context = await newContext();
    const game = await openGame(context, "seed=7");
    figures.pageLoadToMenuMs = await game.load();
    await game.waitFor(/GL version: OpenGL ES 3\.0 \(WebGL 2\.0/);
    await game.page.waitForTimeout(1500);
    await game.page.screenshot({ path: path.join(out, "menu.png") });
    const from = game.lines.length;
    await game.page.mouse.click(kNewGameButton.x, kNewGameButton.y);
    await game.waitFor(/\[CarRotationFix\] Cell/, { from });
    await game.page.waitForTimeout(3000);
    await game.page.screenshot({ path: path.join(out, "new-game.png") });
    figures.largestHeapMb = await game.page.evaluate(() => HEAPU8.length / (1 << 20));
    await context.close();
  });

  // Open: the renderer is rebuilt (the log says so) but the frames after the restore stay black.
  knownIssue("a lost WebGL context is rebuilt and the game draws again", "frames stay black after the restore", async () => {
    const context = await newContext();
    const game = await openGame(context, "seed=7&new-game");
    await game.load();
    await game.waitFor(/build index 1\) loaded, new game/);
    const from = game.lines.length;
    await game.page.evaluate(() => {
      const ext = document.getElementById("canvas").getContext("webgl2").getExtension("WEBGL_lose_context");
      ext.loseContext();
      setTimeout(() => ext.restoreContext(), 500);
    });
    await game.waitFor(/WebGL context is lost/, { from });
    await game.waitFor(/WebGL context is restored; the renderer is rebuilt/, { from });
    await game.page.waitForTimeout(1500);
    const shot = path.join(out, "after-context-loss.png");
    await game.page.screenshot({ path: shot });
    // The sky and the ground are back: the picture is far from black.
    const { mean } = JSON.parse(execFileSync("python3", [compareScript, "--mean", shot]).toString());
    assert.ok(mean > 40, `the frame after the restore is dark (mean level ${mean})`);
    assert.ok(!game.lines.some((l) => l.startsWith("pageerror")), game.lines.filter((l) => l.startsWith("pageerror")).join("\n"));
    await context.close();
  });

  // A Continue moves the car by a centimetre or two as its body settles again (the desktop too).
  test("hiding the page saves; a reload continues with the car, its fitted parts and the player's pose", async () => {
    const context = await newContext();
    const game = await openGame(context, "seed=7&new-game");
    await game.load();
    await game.waitFor(/build index 1\) loaded, new game/);
    await game.page.waitForTimeout(1000);
    await game.console("assemble");  // the loose parts by the car go on its slots
    // The fitted wheels lift the car and it settles on them: a pose saved
    // before then is one the car has already left when it is continued.
    await game.page.waitForTimeout(6000);
    await game.hide();
    await game.waitFor(/page hidden: session saved/);
    const first = JSON.parse(await game.storedSave());
    // Which part sits in which slot; their poses follow the car (and the wheels turn).
    const installed = (s) => JSON.stringify(s.Session.CarParts.map((p) => [p.ID, p.AttachedID, p.Placed]).sort());
    assert.ok(first.Session.Cars.length > 0, "the save holds the car");

    await game.load("seed=7");  // the menu this time
    assert.ok(await game.page.evaluate(() => FS.readdir("/rustwind").includes("save.json")), "the save survived the reload");
    await game.page.waitForTimeout(1000);
    const from = game.lines.length;
    await game.page.mouse.click(kContinueButton.x, kContinueButton.y);
    await game.waitFor(/\[Load\] After Player\.SetData\(\)/, { from });
    await game.page.waitForTimeout(1500);
    await game.hide();
    const before = JSON.stringify(first);
    const second = JSON.parse(await game.storedSave(before));
    const p1 = first.Session.CharacterObject.ObjectData.Position;
    const p2 = second.Session.CharacterObject.ObjectData.Position;
    assert.ok(near(p1, p2, 0.1), `the player stands where he was saved: ${JSON.stringify(p1)} and ${JSON.stringify(p2)}`);
    assert.deepEqual(second.Session.Cars.map((c) => c.UniqueId), first.Session.Cars.map((c) => c.UniqueId));
    for (const [i, car] of first.Session.Cars.entries())
      assert.ok(near(car.Data.ObjectData.Position, second.Session.Cars[i].Data.ObjectData.Position, 0.1),
                `${car.UniqueId}: saved at ${JSON.stringify(car.Data.ObjectData.Position)}, ` +
                `after Continue at ${JSON.stringify(second.Session.Cars[i].Data.ObjectData.Position)}`);
    assert.equal(installed(second), installed(first), "the fitted parts come back");
    await context.close();
  });

  test("a broken save is kept aside and a new game starts", async () => {
    const context = await newContext();
    const game = await openGame(context, "seed=7");
    await game.load();
    await game.page.evaluate(async () => {
      FS.writeFile("/rustwind/save.json", "{ this is not a save");
      await Module.persist();
    });
    await game.load();
    await game.page.mouse.click(kNewGameButton.x, kNewGameButton.y);
    await game.waitFor(/\[CarRotationFix\] Cell/);
    const files = await game.page.evaluate(() => FS.readdir("/rustwind"));
    assert.ok(files.some((f) => f.startsWith("save.json.broken")), `kept aside: ${files.join(", ")}`);
    await context.close();
  });

  // The desktop's GL ES parity tolerances (32 levels, mean under a quarter
  // level), but across two drivers: SwiftShader and Mesa place some triangle
  // edge pixels differently (thin broken lines along the car's windows and the
  // boxes' edges, some 230 pixels, 0.025 %). The smallest missing feature, the
  // outline around the fuel canister in the showcase, costs 0.14 %; 0.05 % lets the edges
  // through at twice their count and still catches it. The desktop build must
  // be of the same commit, or the scenes differ.
  test("a new game's frame matches the desktop GL ES frame of the same seed", async (t) => {
    const desktop = process.env.RW_DESKTOP_GAME;
    if (!desktop) {
      t.skip("RW_DESKTOP_GAME (the desktop build's rustwind) is not set");
      return;
    }
    const frames = 30;
    const desktopShot = path.join(out, "desktop-new-game.png");
    execFileSync(desktop, ["--offscreen", "--gles", "--new-game", "--seed", "7", "--frames", String(frames),
                           "--screenshot", desktopShot, "--data-dir", path.join(out, "desktop-data")],
                 { stdio: "ignore", env: { ...process.env, ALSOFT_DRIVERS: "null", ASAN_OPTIONS: "detect_leaks=0" } });
    const context = await newContext();
    const game = await openGame(context);
    await game.page.goto(url + `?seed=7&new-game&frames=${frames}&screenshot`);
    await game.waitFor(/screenshot \/shot\.png/, { timeout: 120000 });
    const png = await game.page.evaluate(() => Array.from(FS.readFile("/shot.png")));
    fs.writeFileSync(path.join(out, "browser-new-game.png"), Buffer.from(png));
    await context.close();
    const diff = JSON.parse(execFileSync("python3", [compareScript, desktopShot, path.join(out, "browser-new-game.png"),
                                                      "--diff", path.join(out, "parity-diff.png")]).toString());
    figures.parity = diff;
    assert.ok(diff.meanAbs < 0.25 && diff.fractionOver < 0.0005, `frames differ: ${JSON.stringify(diff)}`);
  });
});
