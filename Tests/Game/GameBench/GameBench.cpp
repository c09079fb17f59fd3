// Game-scene benchmark (a program, not a test) at 1280x720 under the real shaders, in three phases of
// the program's frames:
// - title: the title scene once its fade-in is over (stage, house and sky from the still camera, the
//   title picture, the blinking prompt and the lifted black fade);
// - early game: a new game scene with the bat idling, the first ghosts coming through the first door;
// - busy game: all four doors broken, about 30 ghosts walking in and attacking, the bat firing
//   ultrasound waves into them so candy drops, homes in and sparkles, and a charged glow between shots.
// Each phase steps its scene frame by frame and measures the scene's Update and the draw (clear,
// SetCamera, Draw, present, GPU finished) as shares of the 16.7 ms frame budget; in the same run,
// alternating frame by frame, a frame that only clears and presents, and prints each draw as a ratio to
// it. Input, time and randomness go through the game's scripted doors, so every run plays the same game.
//
// MZ_BENCH_PHASE=title, early or busy runs that phase alone (to profile one kind of frame);
// MZ_BENCH_PROBE=1 prints every 20th frame's pieces (each object's draw, GPU finished) to stderr;
// MZ_BENCH_LINEAR=1 replaces the device's anisotropic sampler at s0 by a linear one, to show what the
// ground's anisotropic filtering costs on a software rasteriser.
//
//   bash Tests/Game/GameBench/run.sh [build-dir]
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "Game/CandyManager.h"
#include "Game/Door.h"
#include "Game/DrawStage.h"
#include "Game/FogPlanes.h"
#include "Game/Player.h"
#include "Game/Sky.h"
#include "Game/EffectManager.h"
#include "Game/Enemy.h"
#include "Game/EnemyManager.h"
#include "Game/GameScene.h"
#include "Game/House.h"
#include "Game/ScriptedPlatform.h"
#include "Game/Scene/TitleScene.h"
#include "System/Assets/MzTexture.h"
#include "System/Audio/MzAudioManager.h"
#include "System/Core/MzDirect3D.h"
#include "System/Core/MzWindow.h"
#include "System/Shader/MzShaderManager.h"
#include "System/Shader/SpriteShader/MzSpriteShader.h"

namespace
{
constexpr int kWarmFrames = 60;
constexpr int kMeasuredFrames = 240;
constexpr int kTitleFadeFrames = 110;   // the title's fade-in lifts by 0.01 a frame
constexpr int kPhaseFrames = 120;       // measured frames of the title and the early game
constexpr size_t kGhosts = 30;
constexpr double kBudgetMs = 1000.0 / 60.0;

double NowMs()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return 1000.0 * static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

// Sleeps in 1-ms steps as the game's frame loop does: a thread spinning here would take a core from the
// software rasteriser whose work is being timed.
void WaitForGpu(ID3D11DeviceContext* ctx, ID3D11Query* query)
{
    ctx->End(query);
    BOOL done = FALSE;
    while (ctx->GetData(query, &done, sizeof(done), 0) != S_OK)
        Sleep(1);
}

// Whether a phase runs: all of them, or the one MZ_BENCH_PHASE names.
bool PhaseWanted(const char* name)
{
    const char* only = std::getenv("MZ_BENCH_PHASE");
    return !only || !*only || std::string(only) == name;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}
double Mean(const std::vector<double>& v)
{
    double sum = 0.0;
    for (double x : v)
        sum += x;
    return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
}

// CPU time of every thread of the process, the rasteriser's and the driver's included (under Wine the
// process times cover the threads Mesa starts as well). It hardly depends on what else the machine runs,
// where wall-clock time does.
double CpuMs()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0.0;
    auto ms = [](const FILETIME& t) {
        return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4;
    };
    return ms(kernel) + ms(user);
}

struct Timing
{
    std::vector<double> update, draw, clearOnly;
    double cpuDraw = 0.0, cpuClear = 0.0;   // summed over the measured frames
};

// One frame of a scene as the program runs it (Update, clear, SetCamera, Draw, present), timed up to the
// GPU's end, then the reference frame of the same run: clear and present only.
void TimedFrame(Scene& scene, MzDirect3D& d3d, ID3D11Query* query, Timing* timing)
{
    ID3D11DeviceContext* ctx = d3d.DeviceContext;
    const float blue[4] = {0, 0, 1, 1};
    const double c0 = CpuMs();
    const double t0 = NowMs();
    scene.Update();
    const double t1 = NowMs();
    ctx->ClearRenderTargetView(d3d.BackBuffer->RTView, blue);
    ctx->ClearDepthStencilView(d3d.ZBuffer->DSView, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
    scene.SetCamera();
    scene.Draw();
    d3d.SwapChain->Present(0, 0);
    WaitForGpu(ctx, query);
    const double t2 = NowMs();
    const double c2 = CpuMs();

    ctx->ClearRenderTargetView(d3d.BackBuffer->RTView, blue);
    ctx->ClearDepthStencilView(d3d.ZBuffer->DSView, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
    d3d.SwapChain->Present(0, 0);
    WaitForGpu(ctx, query);
    const double t3 = NowMs();
    const double c3 = CpuMs();
    if (timing)
    {
        timing->cpuDraw += c2 - c0;
        timing->cpuClear += c3 - c2;
        timing->update.push_back(t1 - t0);
        timing->draw.push_back(t2 - t1);
        timing->clearOnly.push_back(t3 - t2);
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

int CoreCount()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return static_cast<int>(info.dwNumberOfProcessors);
}

// One line per ratio: Update and the draw as shares of the budget, the draw against the clear-only frame.
void Report(const char* phase, const Timing& t)
{
    const double draw = Median(t.draw);
    const double clear = Median(t.clearOnly);
    std::printf("%-11s Update          median %7.3f ms                 = %5.3f of the 16.7 ms budget\n", phase,
                Median(t.update), Median(t.update) / kBudgetMs);
    std::printf("%-11s Draw + present  median %7.3f ms (mean %7.3f) = %5.3f of the 16.7 ms budget\n", phase, draw,
                Mean(t.draw), draw / kBudgetMs);
    std::printf("%-11s Draw + present / clear-only frame (median %.3f ms): ratio %.2f\n", phase, clear,
                draw / std::max(clear, 1e-6));
    // CPU time per frame over the cores: what the frame takes on that many idle cores at best.
    const double frames = static_cast<double>(std::max<size_t>(t.draw.size(), 1));
    const double cores = static_cast<double>(CoreCount());
    std::printf("%-11s CPU of all threads per frame %7.2f ms / %.0f cores = %5.3f of the 16.7 ms budget\n", phase,
                t.cpuDraw / frames, cores, t.cpuDraw / frames / cores / kBudgetMs);
    std::printf("%-11s CPU per frame / CPU per clear-only frame (%.2f ms): ratio %.2f\n", phase, t.cpuClear / frames,
                t.cpuDraw / std::max(t.cpuClear, 1e-6));
    std::fflush(stdout);
}

// Keeps the game busy: ghosts topped up to kGhosts, and each new one moved from behind its door into a
// band 25 to 70 in front of the bat, so the waves hit, candy drops and flies back with its trail; the
// house kept standing; the bat clicking a wave burst every 24 frames and charging its glow in between.
void Script(GameScene& scene, ScriptedPlatform& platform, int frame)
{
    scene.house->hp = scene.house->maxHp;
    scene.enemyManager->spawnChance = scene.enemyManager->enemies.size() < kGhosts ? 1000 : 0;
    int slot = 0;
    for (Enemy* ghost : scene.enemyManager->enemies)
    {
        const Vector3 at = ghost->world.Translation();
        if (!ghost->isHit && Vector3(at.x, 0.0f, at.z).Length() > 250.0f)
        {
            const float x = static_cast<float>((frame * 7 + slot * 13) % 50) - 25.0f;
            const float z = 85.0f + static_cast<float>((frame * 11 + slot * 17) % 45);
            ghost->world.Translation(Vector3(x, at.y, z));
        }
        ++slot;
    }
    const int phase = frame % 24;
    if (phase < 20)
        platform.Press(VK_LBUTTON);
    else
        platform.Release(VK_LBUTTON);
}
// The busy game (see the top of the file), with the probe of MZ_BENCH_PROBE.
void BusyGame(MzDirect3D& d3d, ID3D11Query* query, ScriptedPlatform& platform)
{
    ID3D11DeviceContext* ctx = d3d.DeviceContext;
    GameScene* scene = new GameScene();
    for (bool& broken : scene->door->isBroken)
        broken = true;
    CandyManager::GetInstance()->collectedCount = 100;   // every door spawns

    Timing busy;
    size_t ghostsSum = 0, candySum = 0, effectsSum = 0;
    for (int frame = 0; frame < kWarmFrames + kMeasuredFrames; ++frame)
    {
        Script(*scene, platform, frame);
        MzAudioManager::GetInstance().Update();
        TimedFrame(*scene, d3d, query, frame >= kWarmFrames ? &busy : nullptr);

        if (frame % 20 == 0 && std::getenv("MZ_BENCH_PROBE"))
        {
            auto timed = [&](const char* name, auto&& fn) {
                WaitForGpu(ctx, query);
                const double a = NowMs();
                fn();
                WaitForGpu(ctx, query);
                std::fprintf(stderr, "  %s %.2f ms\n", name, NowMs() - a);
            };
            timed("sky", [&] { scene->sky->Draw(); });
            timed("stage", [&] { scene->drawStage->Draw(); });
            timed("house", [&] { scene->house->Draw(); });
            timed("door", [&] { scene->door->Draw(); });
            timed("player", [&] { scene->player->Draw(); });
            timed("enemies", [&] { scene->enemyManager->Draw(); });
            timed("candy", [&] { CandyManager::GetInstance()->Draw(); });
            timed("effects", [&] { scene->effectManager->Draw(); });
            timed("fog", [&] { scene->fogPlanes->Draw(); });
            timed("waves", [&] { scene->effectManager->DrawUltraSound(); });
            timed("smoke", [&] { scene->effectManager->DrawSmoke(); });
            if (!scene->enemyManager->enemies.empty())
            {
                const Vector3 g = scene->enemyManager->enemies.front()->world.Translation();
                std::fprintf(stderr, "  first ghost at %.1f %.1f %.1f, candies %zu, collected %d\n", g.x, g.y, g.z,
                             CandyManager::GetInstance()->candies.size(), CandyManager::GetInstance()->collectedCount);
            }
            std::fprintf(stderr, "frame %d: update %.2f ms, draw %.2f ms, clear %.2f ms, %zu ghosts\n", frame,
                         busy.update.empty() ? 0.0 : busy.update.back(), busy.draw.empty() ? 0.0 : busy.draw.back(),
                         busy.clearOnly.empty() ? 0.0 : busy.clearOnly.back(), scene->enemyManager->enemies.size());
            std::fflush(stderr);
        }
        if (frame >= kWarmFrames)
        {
            ghostsSum += scene->enemyManager->enemies.size();
            candySum += CandyManager::GetInstance()->candies.size();
            const EffectManager& fx = *scene->effectManager;
            effectsSum += fx.ultraSoundWaves.size() + fx.bodyAttackParticles.size() + fx.bodyAttackAuras.size() +
                          fx.itemTrails.size() + fx.itemCatchEffects.size() + fx.smokeEffects.size();
        }
    }

    const double n = kMeasuredFrames;
    std::printf("busy game, %d frames after %d warm-up frames; on average %.1f ghosts, %.1f candies, %.1f effects; "
                "%d candies collected\n",
                kMeasuredFrames, kWarmFrames, ghostsSum / n, candySum / n, effectsSum / n,
                CandyManager::GetInstance()->collectedCount - 100);
    Report("busy game:", busy);

    delete scene;
}

}  // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    MzWindow window;
    if (!window.Create(1280, 720, "GameBench", "GameBenchWindow"))
    {
        std::printf("no window\n");
        return 1;
    }
    std::string error;
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    if (!d3d.Init(window.WndHandle, 1280, 720, false, error))
    {
        std::printf("Direct3D failed: %s\n", error.c_str());
        return 1;
    }
    MzShaderManager::GetInstance().Init();
    MzAudioManager::GetInstance().Init();
    ID3D11DeviceContext* ctx = d3d.DeviceContext;
    D3D11_QUERY_DESC qd{D3D11_QUERY_EVENT, 0};
    ID3D11Query* query = nullptr;
    d3d.GetDev()->CreateQuery(&qd, &query);

    if (std::getenv("MZ_BENCH_LINEAR"))
    {
        ID3D11SamplerState* linear = d3d.CreateSamplerState(MzSamplerFilter::Linear, 1, MzSamplerAddress::Wrap, false);
        ctx->PSSetSamplers(0, 1, &linear);
        linear->Release();
    }
    ScriptedPlatform platform;
    platform.time = 20241031;
    platform.clientOrigin = POINT{0, 0};

    // Title: measured once the fade-in is over and the title picture stands.
    if (PhaseWanted("title"))
    {
        TitleScene* title = new TitleScene();
        Timing timing;
        for (int frame = 0; frame < kTitleFadeFrames + kPhaseFrames; ++frame)
        {
            MzAudioManager::GetInstance().Update();
            TimedFrame(*title, d3d, query, frame >= kTitleFadeFrames ? &timing : nullptr);
        }
        Report("title:", timing);
        if (std::getenv("MZ_BENCH_PROBE"))
        {
            // What a full-screen overlay at alpha 0 would add to the frame were it drawn.
            std::vector<double> overlay;
            MzSpriteShader& sprite = MzShaderManager::GetInstance().SpriteShader;
            for (int i = 0; i < 20; ++i)
            {
                WaitForGpu(ctx, query);
                const double a = NowMs();
                sprite.Begin(false, true);
                sprite.SpriteCB.Work().g_mTransform = Matrix::Identity;
                const int w = static_cast<int>(title->blackTex->Desc.Width);
                const int h = static_cast<int>(title->blackTex->Desc.Height);
                const MzSpriteShader::Rectangle source{0, 0, w, h};
                const Color clear(1.0f, 1.0f, 1.0f, 0.0f);
                sprite.DrawTex(title->blackTex, 0, 0, w, h, &source, &clear, Vector2(0.5f, 0.5f));
                sprite.End();
                WaitForGpu(ctx, query);
                overlay.push_back(NowMs() - a);
            }
            std::fprintf(stderr, "  black overlay at alpha 0, drawn: median %.2f ms\n", Median(overlay));
        }
        delete title;
    }

    // Early game: the bat idles from the start; the first ghosts come through the first door.
    if (PhaseWanted("early"))
    {
        GameScene* early = new GameScene();
        Timing timing;
        for (int frame = 0; frame < kWarmFrames + kPhaseFrames; ++frame)
        {
            early->house->hp = early->house->maxHp;
            MzAudioManager::GetInstance().Update();
            TimedFrame(*early, d3d, query, frame >= kWarmFrames ? &timing : nullptr);
        }
        Report("early game:", timing);
        delete early;
    }

    if (PhaseWanted("busy"))
        BusyGame(d3d, query, platform);

    if (query)
        query->Release();
    MzShaderManager::GetInstance().Release();
    d3d.Release();
    MzAudioManager::GetInstance().Release();
    window.Release();
    CoUninitialize();
    return 0;
}
