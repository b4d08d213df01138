-- Saved-game commits: a random player commits a 4 KiB record on version 0 (a conflict with the
-- stored one whenever it exists, settled by the longest played time), each with its own key.
package.path = (os.getenv("ZO_LOAD_DIR") or ".") .. "/?.lua;" .. package.path
local common = require("common")
local tokens, n, data = nil, 0, nil

setup = common.setup
function init()
  tokens = common.read_tokens()
  math.randomseed(id * 15485863)
  -- 4 KiB of base64 text (3 KiB of bytes).
  data = string.rep("eyJTY29yZSI6MTJ9", 256)
end

function request()
  n = n + 1
  local token = tokens[math.random(#tokens)]
  local body = string.format(
    '{"baseVersion":0,"data":"%s","description":"load","playedMs":%d,"modifiedMs":%d,"strategy":"UseLongestPlaytime"}',
    data, math.random(1, 100000000), os.time() * 1000)
  return wrk.format("POST", "/v1/saved-games/ZELTAORVO_SAVE_FILE/commits", {
    ["Authorization"] = "Bearer " .. token,
    ["Content-Type"] = "application/json",
    ["Idempotency-Key"] = string.format("wrk-%d-%d-%d", id, os.time(), n),
  }, body)
end

function response(status) common.count(status) end
function done(summary, latency) common.done("save_commit", summary, latency) end
