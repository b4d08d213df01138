-- Score posts: each request a random player of the token file posting a random score with a run
-- bound to it (its id and session from the token file, a nonce of its own), as the game posts it,
-- and an idempotency key of its own. The run is no recorded game: its build is ZO_RUN_BUILD
-- (default 0000000000000000, which no verifier holds), so a verifier records it unverifiable.
package.path = (os.getenv("ZO_LOAD_DIR") or ".") .. "/?.lua;" .. package.path
local common = require("common")
local bit = require("bit")
local players, n, started = nil, 0, 0
local build = os.getenv("ZO_RUN_BUILD") or "0000000000000000"

local crc_table = {}
for i = 0, 255 do
  local c = i
  for _ = 1, 8 do
    if bit.band(c, 1) == 1 then c = bit.bxor(0xEDB88320, bit.rshift(c, 1)) else c = bit.rshift(c, 1) end
  end
  crc_table[i] = c
end

local function crc32(s)
  local c = 0xFFFFFFFF
  for i = 1, #s do c = bit.bxor(crc_table[bit.band(bit.bxor(c, s:byte(i)), 0xFF)], bit.rshift(c, 8)) end
  return bit.bxor(c, 0xFFFFFFFF)
end

local function le(value, bytes)
  local out = {}
  for k = 0, bytes - 1 do out[#out + 1] = string.char(bit.band(bit.rshift(value, 8 * k), 0xFF)) end
  return table.concat(out)
end

-- gzip of `text` (under 64 KiB) in one stored deflate block: no compression needed to be a run.
local function gzip(text)
  local len = #text
  return "\31\139\8\0\0\0\0\0\0\255" .. "\1" .. le(len, 2) .. le(bit.band(bit.bnot(len), 0xFFFF), 2) .. text ..
         le(crc32(text), 4) .. le(len, 4)
end

local alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
local function base64(s)
  local out = {}
  for i = 1, #s, 3 do
    local a, b, c = s:byte(i, i + 2)
    local v = a * 65536 + (b or 0) * 256 + (c or 0)
    local chars = {}
    for k = 3, 0, -1 do
      local index = bit.band(bit.rshift(v, 6 * k), 63) + 1
      chars[#chars + 1] = alphabet:sub(index, index)
    end
    if not b then chars[3], chars[4] = "=", "=" elseif not c then chars[4] = "=" end
    out[#out + 1] = table.concat(chars)
  end
  return table.concat(out)
end

local function run_of(player, score)
  -- Taken once per account: the thread, the second the run started and the request's number make
  -- it unique across the script's runs.
  local nonce = string.format("%04x%06x%06x", id % 0x10000, started % 0x1000000, n % 0x1000000)
  return base64(gzip(table.concat({
    "zeltaorvo-run 1", "build " .. build, "version 0", "seed 1", "ship starter_ship", "score " .. score,
    "coins 0", "waves 0", "kills 0", "over 1", "frames 1", "account " .. player.player,
    "session " .. player.session, "nonce " .. nonce, "played -", "control touch", "keys {}", "ads off",
    "start 0", "clock 0000000000000000", "realtime 0000000000000000", "timescale 3f800000",
    "screen 540 960", "safe 00000000 00000000 44070000 44700000", "", "frame 1 quit", ""}, "\n")))
end

setup = common.setup
function init() players = common.read_players(); started = os.time(); math.randomseed(id * 7919 + started) end

function request()
  n = n + 1
  local player = players[math.random(#players)]
  local score = math.random(1, 5000000)
  local body = string.format('{"score":%d}', score)
  if player.player and player.session then
    body = string.format('{"score":%d,"run":"%s"}', score, run_of(player, score))
  end
  return wrk.format("POST", "/v1/leaderboards/" .. common.leaderboard .. "/scores", {
    ["Authorization"] = "Bearer " .. player.token,
    ["Content-Type"] = "application/json",
    ["Idempotency-Key"] = string.format("wrk-%d-%d-%d", id, os.time(), n),
  }, body)
end

function response(status) common.count(status) end
function done(summary, latency) common.done("score_post", summary, latency) end
